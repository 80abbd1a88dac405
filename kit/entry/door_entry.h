#pragma once

#include <string_view>

namespace kit {

// What a door tells the kit's entry about itself.
struct DoorIdentity {
  // The program's name as a sysop types it: letters, digits, "-" and "_". The host names what it
  // makes for the door after it: the monitor's folder ($XDG_RUNTIME_DIR/NAME-monitor, else
  // /tmp/NAME-monitor-UID), the monitor program (NAME-monitor), the port trace (NAME-ports.trace).
  std::string_view name = {};
  // The first line of --version: the title, a blank, the version ("Quorvane BBS Quips 1.00").
  std::string_view title = {};
  std::string_view version = {};
  // The third line of --version, "Build " and this; none when it is empty.
  std::string_view build = {};
  // --help after its two usage lines: what the door does, whole lines.
  std::string_view about = {};
  // --help at its end, after a blank line: the door's own files, where to read more; whole lines.
  std::string_view closing = {};
  // The door installs the manual page NAME-monitor(1), and the monitor's usage points at it.
  bool monitor_manual = false;
};

// The door program. `--help`, `-h` or `--version` as the first argument is answered before
// anything is read. Otherwise: the host's settings from the environment, the door configuration
// file's later lines and the arguments (a setting the door cannot take stops it with one line),
// the PC and its DOS, the sysop's console, the signals as a hang-up, the callers' lines, the port
// trace, the monitor's socket, the wait for a listen: line's caller, the machine thread; then
// `visit`, which starts with DoorStartUp and ends with CloseDoor (a visit that returns is
// closed as if it called it). Returns the exit code for main: a door's main is
//   int main(int argc, char** argv) { return kit::RunDoor(argc, argv, kMyDoor, MyVisit); }
int RunDoor(int argc, char** argv, const DoorIdentity& door, void (*visit)());

// The sysop's monitor of the door's running copies, NAME-monitor: with no argument it lists
// them, with NODE or NODE.PROCESS it attaches to one's screen and keyboard. Returns the exit
// code for main: 0 listed or attached, 1 not attached, 2 a wrong argument.
int RunMonitor(int argc, char** argv, const DoorIdentity& door);

}  // namespace kit
