#pragma once

#include <cstdint>

namespace machine {

// What the host decides about the PC's hardware before it starts.
struct MachineOptions {
  bool monochrome = false;  // an MDA instead of a colour adapter
  bool ega = true;          // the adapter answers the EGA-information call (no retrace waits)
  // Processors the program may run on. With one, the machine thread and the program take turns
  // on it, and output a burst hands over gathers rather than wake the machine thread for each
  // piece (see RunOnMachine).
  int processors = 1;
};

// Puts the whole PC into its power-on state: zeroed memory, the BIOS data area, the vector
// table pointing at our BIOS and at DOS's default services, the video devices; then runs every
// registered reset. Unit tests call it between cases; the program calls it to find its
// configuration file, and again once every setting is known.
void PowerOn(const MachineOptions& options = {});

// Puts one module's state back as a freshly started program finds it. A module registers its
// reset when it is installed or first used (registering again changes nothing); every later
// PowerOn runs the registered resets in the order they came, after the machine's own devices.
using ResetFunction = void (*)();
void RegisterReset(ResetFunction reset);

const MachineOptions& Options();

// The segment of the adapter's text memory, as the hardware has it.
std::uint16_t VideoMemorySegment();

}  // namespace machine
