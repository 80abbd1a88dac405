#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// The host's settings, read once at start from the environment, the door configuration file's
// lines after the fourth and the setting arguments.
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
  std::string error;  // the first setting the door cannot take, for the sysop: the door stops
};

// One setting as given: the name upper-cased, the value as it stands.
using Setting = std::pair<std::string, std::string>;

// The program's arguments with the settings among them taken out. A setting argument is
// NAME=VALUE with NAME a setting of the table (TQ_COM1, TQ_DROPFILE, ...; the name in any case),
// so a board that fills placeholders only into arguments can give the drop file's path or the
// port it hands over there; the value keeps its case and its blanks. A board may fill text a
// caller chose into an argument, so an argument never widens what the sysop set: `error` names
// the first setting given twice, one an argument may not give (SysopsOnly), or an argument
// beginning with TQ_ and holding "=" that names no setting. Those are not taken.
struct SettingArguments {
  std::vector<Setting> settings;  // the ones taken, in their order
  std::vector<std::string> rest;  // the other arguments, in their order
  std::string error;
};
SettingArguments TakeSettingArguments(const std::vector<std::string>& arguments);

// What of a setting only the sysop may give (in the environment or the configuration file),
// never an argument, in words ("TQ_COM1 with a listen: line"); empty when an argument may give
// it. Whatever makes or opens a file or a device, or listens, is the sysop's alone, and a tcp:
// line from an argument reaches only this machine's loopback, where boards hand over a port.
std::string SysopsOnly(const std::string& name, const std::string& value);

// The settings in the door configuration file's lines after the fourth, which only the sysop
// writes: a line is NAME=VALUE as an argument gives it (blanks before the name skipped), and any
// setting may stand there. A line that does not begin with TQ_ is left alone, so notes (and what
// the four lines' older readers ignored) stay harmless; `error` names the first line that does
// but is no setting, or a setting given twice. `file` names the configuration in those messages.
struct ConfiguredSettings {
  std::vector<Setting> settings;
  std::string error;
};
ConfiguredSettings ReadConfiguredSettings(const std::vector<std::string>& lines_after_fourth,
                                          std::string_view file);

// Each setting from wherever it is given: the environment, the configuration file, the
// arguments. A setting given in more than one of them must have the same value in each (an empty
// value gives nothing), else `error` names it; `error` carries the arguments' and the
// configuration's own errors first.
HostSettings ReadHostSettings(const SettingArguments& given = {},
                              const ConfiguredSettings& configured = {});

}  // namespace host
