#pragma once

#include <string>

namespace kit {

struct TimeState {
  int WarningStage = 0;
  std::string TimeCheckGuard;
  long StartDay = 0;  // day number of the date the caller's time started on
};

extern TimeState Time;

}  // namespace kit
