#pragma once

namespace kit {

// The warnings at 5, 3 and 1 minutes and the time-up exit.
void TimeWarnings(int minutes);

// The second, on the clock that counts past midnight, at which TimeWarnings next has something
// to say: when the minutes left reach the next of 5, 3, 1 and 0 below the present count.
long NextTimeWarningDue();

}  // namespace kit
