#pragma once

namespace kit {

// The warnings at 5, 3 and 1 minutes and the time-up exit.
void TimeWarnings(int minutes);

}  // namespace kit
