// The program's arguments as a board fills them in: any bytes, NUL between arguments. Settings
// come out whole and never reach the keyword search; everything else goes on as it came.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/startup/command_line.h"
#include "platform/host/settings.h"

namespace {

bool SettingForm(const std::string& argument) {
  if (argument.find('=') == std::string::npos || argument.size() < 3) return false;
  return (argument[0] | 0x20) == 't' && (argument[1] | 0x20) == 'q' && argument[2] == '_';
}

}  // namespace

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
  // The last value given is the setting's, byte for byte, whatever the environment holds.
  const host::HostSettings settings = host::ReadHostSettings(taken);
  for (auto it = taken.settings.rbegin(); it != taken.settings.rend(); ++it) {
    if (it->first != "TQ_DROPFILE") continue;
    if (settings.drop_file != it->second) __builtin_trap();
    break;
  }

  std::string tail;
  for (std::size_t i = 0; i < taken.rest.size(); ++i) tail += (i > 0 ? " " : "") + taken.rest[i];
  const kit::CommandLine line = kit::ParseCommandLine(kit::NormaliseCommandLine(tail));
  if (line.ConfigurationName.size() + line.Keywords.Rest.size() > tail.size()) __builtin_trap();
  return 0;
}
