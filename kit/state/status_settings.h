/*
 * Keeps the program's name and version, both emptied by ResetKitState.
 */
#pragma once

#include <string>

namespace kit {

struct StatusSettings {
  std::string ProgramName;
  std::string ProgramVersion;
};

extern StatusSettings Status;

}  // namespace kit
