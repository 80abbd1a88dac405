#pragma once

namespace kit {

// What a hang-up from the host (SIGHUP, SIGTERM, or SIGINT from outside) does to the door: the
// carrier of the open port counts as dropped, so the door ends through the carrier-loss
// sequence and still writes the drop file back; a local run ends the same way. `on_hang_up`,
// when given, runs first: the host arms its watchdog over the exit there.
using HangUpHook = void (*)();
void InstallHangUpExit(HangUpHook on_hang_up = nullptr);

}  // namespace kit
