#pragma once

#include <cstdint>

namespace machine {

// What the host decides about the PC's hardware before it starts.
struct MachineOptions {
  bool monochrome = false;  // an MDA instead of a colour adapter
  bool ega = true;          // the adapter answers the EGA-information call (no retrace waits)
};

// Puts the whole PC into its power-on state: zeroed memory, the BIOS data area, the vector
// table pointing at our BIOS and at DOS's default services, the video devices. Unit tests call
// it between cases; the program calls it once.
void PowerOn(const MachineOptions& options = {});

const MachineOptions& Options();

// The segment of the adapter's text memory, as the hardware has it.
std::uint16_t VideoMemorySegment();

}  // namespace machine
