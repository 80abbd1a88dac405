#pragma once

namespace kit {

// What a hang-up from the host (SIGHUP, SIGTERM, or SIGINT from outside) does to the door: the
// carrier of the open port drops, as when the caller hangs up, so the keys the caller sent before
// the signal are still taken (a quip entered just before is stored), and then the door ends
// through the carrier-loss sequence and still writes the drop file back; a local run, or one
// whose port is not open yet, ends that way at once. `on_hang_up`, when given, runs first.
using HangUpHook = void (*)();
void InstallHangUpExit(HangUpHook on_hang_up = nullptr);

}  // namespace kit
