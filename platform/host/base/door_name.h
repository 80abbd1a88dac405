#pragma once

#include <string>
#include <string_view>

namespace host {

// The name of the door the host runs, as a sysop types it. What the host makes or names for the
// door is named after it: the monitor's folder ($XDG_RUNTIME_DIR/NAME-monitor, else
// /tmp/NAME-monitor-UID), the monitor program a sysop is told to run (NAME-monitor) and the port
// trace's file (NAME-ports.trace). The program names its door once, before it reads the
// settings; until then the door is "quips", the one this tree builds.
void SetDoorName(std::string_view name);
const std::string& DoorName();

// NAME-monitor: the monitor program's name, and the folder's under $XDG_RUNTIME_DIR.
std::string MonitorProgramName();

}  // namespace host
