#pragma once

#include <string>

namespace kit {

// The kit's name and version, on the status rows and in the door's version text.
inline constexpr char kKitName[] = "Thornquiver 4.0C";

struct StatusSettings {
  std::string ProgramName;
  std::string ProgramVersion;
};

extern StatusSettings Status;

}  // namespace kit
