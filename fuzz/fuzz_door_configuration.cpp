// The door configuration file: whatever bytes the sysop's editor, or a disk fault, left in it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/startup/door_configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::DoorConfiguration configuration;
  if (kit::ParseDoorConfiguration(std::string_view(reinterpret_cast<const char*>(data), size),
                                  configuration)) {
    for (const auto* line : {&configuration.DropFilePath, &configuration.BoardName,
                             &configuration.SysopFirstName, &configuration.SysopLastName})
      if (line->size() > kit::kMaxConfigurationLine) __builtin_trap();
    kit::DropFileTypeFromPath(configuration.DropFilePath);
  }
  return 0;
}
