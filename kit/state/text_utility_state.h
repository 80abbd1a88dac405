/*
 * Holds three shared strings, empty at start and after ResetKitState.
 */
#pragma once

#include <string>

namespace kit {

struct TextUtilityState {
  std::string UtilityCommand;
  std::string UtilityInput;
  std::string UtilityResult;
};

extern TextUtilityState Utility;

}  // namespace kit
