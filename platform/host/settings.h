#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host {

// The host's settings, read once at start from the environment and the setting arguments.
struct HostSettings {
  std::string com_lines[4];  // TQ_COM1..TQ_COM4: the line behind each COM port, empty: none
  std::string console;       // TQ_CONSOLE: "tty", "none" or a terminal device path; empty: decide
  std::string drive_roots[26];  // TQ_DRIVE_A..TQ_DRIVE_Z
  bool monochrome = false;      // TQ_MONO=1
  bool bell = true;             // TQ_BELL=tty (default) or off
  bool share = false;           // TQ_SHARE=1
  std::string door32;           // TQ_DOOR32: options of the line a DOOR32.SYS hands over
  std::string drop_file;       // TQ_DROPFILE: the drop file's host path; empty: the configuration's
  std::string monitor_folder;  // TQ_MONITOR: where doors listen for the monitor; empty: default
  std::string port_trace;      // TQ_TRACE=ports[:FILE]: the port trace's file; empty: no trace
  std::string error;           // a setting whose value the door cannot take, for the sysop
};

// The program's arguments with the settings among them taken out. A setting argument is
// NAME=VALUE with NAME a setting of the table (TQ_COM1, TQ_DROPFILE, ...; the name in any case),
// so a board that fills placeholders only into arguments can give any of them there; the value
// keeps its case and its blanks. Any other argument beginning with TQ_ and holding "=" is a
// mistyped setting: `error` names it.
struct SettingArguments {
  std::vector<std::pair<std::string, std::string>> settings;  // upper-cased name, value
  std::vector<std::string> rest;                              // the other arguments, in their order
  std::string error;
};
SettingArguments TakeSettingArguments(const std::vector<std::string>& arguments);

// A setting given as an argument wins over the same one in the environment.
HostSettings ReadHostSettings(const SettingArguments& given = {});

}  // namespace host
