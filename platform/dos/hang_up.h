#pragma once

namespace dos {

// What the door does when the host was told to hang up (SIGINT, SIGTERM, SIGHUP): the kit
// installs its carrier-loss exit here. Without one the program simply ends. Before it runs, the
// host's lines are hung up: each drops its carrier once it has given what its caller sent before
// the signal, as on a dropped line, so a handler that returns leaves the rest to the carrier.
using HangUpHandler = void (*)();
void SetHangUpHandler(HangUpHandler handler);

// Runs the hang-up handler when a signal is pending; the polling points (InKey, Idle) call it.
void CheckHangUp();

}  // namespace dos
