// The door configuration file: whatever bytes the sysop's editor, or a disk fault, left in it,
// the host's settings in its lines after the fourth.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "kit/startup/door_configuration.h"
#include "platform/host/base/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::DoorConfiguration configuration;
  if (kit::ParseDoorConfiguration(std::string_view(reinterpret_cast<const char*>(data), size),
                                  configuration)) {
    for (const auto* line : {&configuration.DropFilePath, &configuration.BoardName,
                             &configuration.SysopFirstName, &configuration.SysopLastName})
      if (line->size() > kit::kMaxConfigurationLine) __builtin_trap();
    kit::DropFileTypeFromPath(configuration.DropFilePath);
    // Each setting is taken once at most, from a line of its own.
    const host::ConfiguredSettings configured =
        host::ReadConfiguredSettings(configuration.LaterLines, "DOORCONF.CFG");
    std::set<std::string> names;
    for (const auto& [name, value] : configured.settings)
      if (!names.insert(name).second || !name.starts_with("TQ_")) __builtin_trap();
    if (configured.settings.size() > configuration.LaterLines.size()) __builtin_trap();
    host::ReadHostSettings({}, configured);
  }
  return 0;
}
