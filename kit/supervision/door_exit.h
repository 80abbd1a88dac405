#pragma once

namespace kit {

// The door's one way out: the farewell (the exit lines when set, else the standard one), the
// drop file written back, the transmit ring let drain, the port closed, the program ended.
[[noreturn]] void CloseDoor();

// The carrier-loss sequence: the message, local mode, CloseDoor.
[[noreturn]] void CarrierLostExit();

}  // namespace kit
