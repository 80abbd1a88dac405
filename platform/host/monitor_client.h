#pragma once

#include <string>

namespace host {

// The sysop's monitor attached to one door: its screen on this terminal through the console's
// renderer, this terminal's keys as the door's local keyboard. Ctrl-] detaches and leaves the
// door running; F5 is not sent (the shell runs only at the door's own console). When the door
// ends, its last screen stays until a key. Returns the program's exit code; what went wrong
// goes to standard error as one line.
int AttachMonitor(const std::string& socket, int node);

// The keys the monitor keeps for itself.
inline constexpr std::uint16_t kDetachKey = 0x1B1D;  // Ctrl-]
inline constexpr std::uint16_t kShellKey = 0x3F00;   // F5

}  // namespace host
