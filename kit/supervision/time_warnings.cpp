// The warnings as the caller's time runs out and the time-up exit.
#include "kit/supervision/time_warnings.h"

#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "kit/state/exit_state.h"
#include "kit/state/time_state.h"
#include "kit/supervision/door_exit.h"
#include "kit/terminal/last_words.h"
#include "kit/terminal/output.h"
#include "kit/terminal/prompts.h"
#include "platform/machine/text_colours.h"

namespace kit {

namespace {

void Warn(const char* message, int stage) {
  // The guard keeps the warning's own print from running the time check again.
  Time.TimeCheckGuard = "N";
  WriteLineEnds(1);
  PrintInColour(message, 1, 1, machine::kLightRed);
  Time.WarningStage = stage;
}

}  // namespace

void TimeWarnings(int minutes) {
  if (Time.WarningStage != 5 && minutes == 5) Warn("You have 5 minutes remaining.", 5);
  if (Time.WarningStage != 3 && minutes == 3) Warn("You have 3 minutes remaining.", 3);
  if (Time.WarningStage != 1 && minutes == 1) Warn("You have 1 minute remaining.", 1);
  if (Time.WarningStage != 99 && minutes <= 0) {
    StartLastWords();
    WriteLineEnds(2);
    Time.TimeCheckGuard = "N";
    Time.WarningStage = 99;
    PrintInColour("Sorry, but your time is up!", 1, 1, machine::kLightRed);
    Exit.CarrierLost = 1;
    CloseDoor();
  }
}

long NextTimeWarningDue() {
  const int left = ComputeMinutesLeft();
  for (const int at : {5, 3, 1, 0})
    if (at < left) return (Caller.TimeOutMinute - at) * 60L;
  return SecondsSinceStartDay();  // the time is up already
}

}  // namespace kit
