#pragma once

namespace dos {

// What the door does when the host was told to hang up (SIGINT, SIGTERM, SIGHUP): the kit
// installs its carrier-loss exit here. Without one the program simply ends.
using HangUpHandler = void (*)();
void SetHangUpHandler(HangUpHandler handler);

// Runs the hang-up handler when a signal is pending; the polling points (InKey, Idle) call it.
void CheckHangUp();

}  // namespace dos
