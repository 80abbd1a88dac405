// The program's arguments as a board fills them in, a caller's text among them: any bytes, NUL
// between arguments, on a board that set TQ_COM2 in the environment. Settings come out whole and
// never reach the keyword search; everything else goes on as it came. No argument widens what
// the sysop set: a setting given twice, or beside the environment's with another value, stops
// the door, and none of what opens a file or a device, listens or leaves this machine is taken.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kit/startup/command_line.h"
#include "platform/host/base/line_setting.h"
#include "platform/host/base/settings.h"

namespace {

constexpr const char* kBoardsLine = "stdio";

bool SettingForm(const std::string& argument) {
  if (argument.find('=') == std::string::npos || argument.size() < 3) return false;
  return (argument[0] | 0x20) == 't' && (argument[1] | 0x20) == 'q' && argument[2] == '_';
}

// The setting an argument names, upper-cased; empty when it names none of the door's.
std::string SettingName(const std::string& argument) {
  if (!SettingForm(argument)) return "";
  std::string name = argument.substr(0, argument.find('='));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names = {"TQ_CONSOLE", "TQ_MONO",     "TQ_BELL",  "TQ_SHARE",
                                      "TQ_MONITOR", "TQ_DOOR32",   "TQ_TRACE", "TQ_COM1",
                                      "TQ_COM2",    "TQ_DROPFILE", "TQ_COM3",  "TQ_COM4"};
    for (char drive = 'A'; drive <= 'Z'; ++drive) names.push_back(std::string("TQ_DRIVE_") + drive);
    return names;
  }();
  for (const std::string& known : kNames)
    if (name == known) return name;
  return "";
}

bool Loopback(const std::string& host) {
  unsigned char address[16];
  if (inet_pton(AF_INET, host.c_str(), address) == 1) return address[0] == 127;
  static const unsigned char kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return inet_pton(AF_INET6, host.c_str(), address) == 1 &&
         std::string_view(reinterpret_cast<char*>(address), 16) ==
             std::string_view(reinterpret_cast<const char*>(kLoopback6), 16);
}

// A line an argument gave opens nothing by name, listens nowhere and reaches loopback only.
bool OpenToAnArgument(const std::string& value) {
  host::LineSetting line;
  std::string error;
  if (!host::ParseLineSetting(value, line, error)) return true;
  if (line.kind == host::LineKind::kDevice || line.kind == host::LineKind::kListen) return false;
  return line.kind != host::LineKind::kConnect || Loopback(line.host);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* name : {"TQ_COM1", "TQ_COM3", "TQ_COM4", "TQ_CONSOLE", "TQ_MONO", "TQ_BELL",
                           "TQ_SHARE", "TQ_MONITOR", "TQ_DOOR32", "TQ_DROPFILE", "TQ_TRACE"})
    unsetenv(name);
  for (char drive = 'A'; drive <= 'Z'; ++drive)
    unsetenv((std::string("TQ_DRIVE_") + drive).c_str());
  setenv("TQ_COM2", kBoardsLine, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += static_cast<char>(data[i]);
  }
  const host::SettingArguments taken = host::TakeSettingArguments(arguments);
  // The rest is the arguments that are no setting form, in their order.
  std::size_t next = 0;
  for (const std::string& argument : taken.rest) {
    if (SettingForm(argument)) __builtin_trap();
    while (next < arguments.size() && arguments[next] != argument) ++next;
    if (next == arguments.size()) __builtin_trap();
    ++next;
  }
  // A setting named twice is refused, and no setting is taken twice.
  std::map<std::string, std::string> given;  // name: the value of its one argument
  bool twice = false;
  for (const std::string& argument : arguments) {
    const std::string name = SettingName(argument);
    if (name.empty()) continue;
    twice = twice || given.contains(name);
    given[name] = argument.substr(argument.find('=') + 1);
  }
  if (twice && taken.error.empty()) __builtin_trap();
  std::map<std::string, int> times_taken;
  for (const auto& [name, value] : taken.settings)
    if (++times_taken[name] > 1) __builtin_trap();

  const host::HostSettings settings = host::ReadHostSettings(taken);
  if (const auto com2 = given.find("TQ_COM2"); com2 != given.end() && !com2->second.empty() &&
                                               com2->second != kBoardsLine &&
                                               settings.error.empty())
    __builtin_trap();
  if (settings.com_lines[1] != kBoardsLine) __builtin_trap();
  // Whatever the arguments held, nothing an argument may not give was taken.
  if (!settings.port_trace.empty() || !settings.monitor_folder.empty()) __builtin_trap();
  for (const std::string& root : settings.drive_roots)
    if (!root.empty()) __builtin_trap();
  if (!settings.console.empty() && settings.console != "tty" && settings.console != "none")
    __builtin_trap();
  for (const std::string& line : settings.com_lines)
    if (!OpenToAnArgument(line)) __builtin_trap();
  // A door that goes on has each setting's one value, byte for byte.
  if (settings.error.empty() && given.contains("TQ_DROPFILE") &&
      settings.drop_file != given["TQ_DROPFILE"])
    __builtin_trap();

  std::string tail;
  for (std::size_t i = 0; i < taken.rest.size(); ++i) tail += (i > 0 ? " " : "") + taken.rest[i];
  const kit::CommandLine line = kit::ParseCommandLine(kit::NormaliseCommandLine(tail));
  if (line.ConfigurationName.size() + line.Keywords.Rest.size() > tail.size()) __builtin_trap();
  return 0;
}
