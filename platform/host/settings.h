#pragma once

#include <string>

namespace host {

// The host's settings, read from the environment once at start.
struct HostSettings {
  std::string com_lines[4];  // TQ_COM1..TQ_COM4: the line behind each COM port, empty: none
  std::string console;       // TQ_CONSOLE: "tty", "none" or a terminal device path; empty: decide
  std::string drive_roots[26];  // TQ_DRIVE_A..TQ_DRIVE_Z
  bool monochrome = false;      // TQ_MONO=1
  bool bell = true;             // TQ_BELL=tty (default) or off
  bool share = false;           // TQ_SHARE=1
  std::string monitor_folder;   // TQ_MONITOR: where doors listen for the monitor; empty: default
};

HostSettings ReadHostSettings();

}  // namespace host
