#pragma once

#include <cstdint>
#include <string>

#include "platform/host/monitor/monitor_listing.h"

namespace host {

// The sysop's monitor attached to one door: its screen on this terminal through the console's
// renderer, this terminal's keys as the door's local keyboard. Ctrl-] detaches and leaves the
// door running; F5 is not sent (the shell runs only at the door's own console). When the door
// ends, its last screen stays until a key. Returns the program's exit code; what went wrong
// goes to standard error as one line. `label` names the door on this terminal ("node 1").
int AttachMonitor(const RunningDoor& door, const std::string& label);

// The keys the monitor keeps for itself.
inline constexpr std::uint16_t kDetachKey = 0x1B1D;  // Ctrl-]
inline constexpr std::uint16_t kShellKey = 0x3F00;   // F5

}  // namespace host
