#include "platform/dos/clock.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace dos {

namespace {

// Not owned: a clock must outlive its installation, or be replaced through SetClock first.
Clock* installed = nullptr;

ClockReading HostNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  // The local time changes once a second: it is worked out (time zone and all) once for each,
  // since a waiting program reads the clock on every pass.
  thread_local time_t converted = -1;
  thread_local ClockReading r;
  if (tv.tv_sec != converted) {
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    r.year = local.tm_year + 1900;
    r.month = local.tm_mon + 1;
    r.day = local.tm_mday;
    r.hour = local.tm_hour;
    r.minute = local.tm_min;
    r.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    r.weekday = local.tm_wday;
    converted = tv.tv_sec;
  }
  r.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return r;
}

// The status rows show the time with every coded text: no formatter for two digits.
void AppendTwoDigits(std::string& text, int value) {
  value %= 100;
  text += static_cast<char>('0' + value / 10);
  text += static_cast<char>('0' + value % 10);
}

}  // namespace

void SetClock(Clock* clock) { installed = clock; }

ClockReading Now() { return installed ? installed->Now() : HostNow(); }

long WholeSecondsSinceMidnight() {
  const ClockReading r = Now();
  return r.hour * 3600L + r.minute * 60L + r.second;
}

std::string DateText() {
  const ClockReading r = Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", r.month % 100, r.day % 100, r.year % 10000);
  return text;
}

std::string TimeText() {
  const ClockReading r = Now();
  std::string text;
  AppendTwoDigits(text, r.hour);
  text += ':';
  AppendTwoDigits(text, r.minute);
  text += ':';
  AppendTwoDigits(text, r.second);
  return text;
}

void FakeClock::Advance(int seconds) {
  tm t{};
  t.tm_year = now_.year - 1900;
  t.tm_mon = now_.month - 1;
  t.tm_mday = now_.day;
  t.tm_hour = now_.hour;
  t.tm_min = now_.minute;
  // May exceed 59 until timegm carries it over: 23:59:30 plus 45 seconds is passed as second 75
  // and becomes 00:00:15 the next day. The hundredths are left alone.
  t.tm_sec = now_.second + seconds;
  t.tm_isdst = 0;
  timegm(&t);  // normalises the fields, rolling into the next day as needed
  now_.year = t.tm_year + 1900;
  now_.month = t.tm_mon + 1;
  now_.day = t.tm_mday;
  now_.hour = t.tm_hour;
  now_.minute = t.tm_min;
  now_.second = t.tm_sec;
  now_.weekday = t.tm_wday;
}

}  // namespace dos
