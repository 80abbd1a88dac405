#pragma once

#include <string>

namespace dos {

// Local wall-clock time as DOS reports it. Tests install a fake.
struct ClockReading {
  int year = 1980, month = 1, day = 1;   // calendar date
  int hour = 0, minute = 0, second = 0;  // time of day
  int hundredths = 0;
  int weekday = 2;  // 0 Sunday .. 6 Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading Now() = 0;
};

// The clock DOS answers from; nullptr restores the host's local time.
void SetClock(Clock* clock);
ClockReading Now();

// The runtime's views of the clock.
long WholeSecondsSinceMidnight();
std::string DateText();  // "MM-DD-YYYY"
std::string TimeText();  // "HH:MM:SS"

// A clock that stands still until the test moves it.
class FakeClock : public Clock {
 public:
  explicit FakeClock(ClockReading start = {}) : now_(start) {}
  ClockReading Now() override { return now_; }
  void Set(int hour, int minute, int second = 0) {
    now_.hour = hour;
    now_.minute = minute;
    now_.second = second;
    now_.hundredths = 0;
  }
  // Moves forward, rolling over midnight into the next day.
  void Advance(int seconds);

 private:
  ClockReading now_;
};

}  // namespace dos
