/*
 * Shared time-warning state: WarningStage holds the last one given, 5, 3, 1 or 99.
 */
#pragma once

#include <string>

namespace kit {

struct TimeState {
  int WarningStage = 0;
  std::string TimeCheckGuard;
};

extern TimeState Time;

}  // namespace kit
