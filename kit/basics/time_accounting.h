#pragma once

namespace kit {

// The minute of the day now, 0-1439.
int CurrentMinuteOfDay();

// Starts the caller's time: TimeOutMinute = this minute + TimeAllowed, MinutesLeft from it,
// DoorStartTime = "HH:MM". The day it starts on is remembered so that the count stays right
// across midnight.
void StartCallerTime();

// Minutes left before TimeOutMinute, counted on the clock since the day the caller's time
// started: 0 or less once the end minute has passed, however late the first check runs.
int ComputeMinutesLeft();

// Whole seconds on a clock that keeps counting past midnight: the seconds since midnight of
// the day the caller's time started. Deadlines compare on it so that none expires at once or
// waits a whole day when midnight passes.
long SecondsSinceStartDay();

// The second, on that clock, at which the next minute begins.
long NextMinuteTurn();

// Seconds from now (with the clock's hundredths) until that clock reads `second`; 0 once it
// has. What a wait with nothing to do before then may sleep.
double SecondsUntil(long second);

// Gives back the whole minutes of a chat that began at start (whole seconds since midnight).
void CreditChatTime(long start_seconds);

}  // namespace kit
