/*
 * Measures the caller's time from midnight of the day it started, so the counts run on past 1440
 * minutes or 86400 seconds. StartCallerTime stores that day and the end minute, and has to run
 * before the counts that subtract them.
 */
#include "kit/basics/time_accounting.h"

#include "kit/state/caller_record.h"
#include "kit/state/time_state.h"
#include "platform/dos/clock.h"

namespace kit {

namespace {

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
long DayNumber(int year, int month, int day) {
  // January and February count with the year before, which puts the leap day last in the year.
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yoe = year - era * 400;
  const long doy = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Minutes since midnight of the day the caller's time started.
long MinutesSinceStartDay() {
  const dos::ClockReading now = dos::Now();
  const long days = DayNumber(now.year, now.month, now.day) - Time.StartDay;
  return days * 1440 + now.hour * 60 + now.minute;
}

long SecondsOf(const dos::ClockReading& now) {
  const long days = DayNumber(now.year, now.month, now.day) - Time.StartDay;
  return days * 86400 + now.hour * 3600L + now.minute * 60L + now.second;
}

}  // namespace

long SecondsSinceStartDay() { return SecondsOf(dos::Now()); }

long NextMinuteTurn() {
  const long now = SecondsSinceStartDay();
  // 125 gives 125 - 5 + 60 = 180; -5 gives -5 - 55 + 60 = 0, where a plain % would give 60.
  return now - (now % 60 + 60) % 60 + 60;  // a clock set back before the day began counts too
}

double SecondsUntil(long second) {
  const dos::ClockReading now = dos::Now();
  const double left = static_cast<double>(second - SecondsOf(now)) - now.hundredths / 100.0;
  return left > 0 ? left : 0;
}

int CurrentMinuteOfDay() {
  const dos::ClockReading now = dos::Now();
  return now.hour * 60 + now.minute;
}

void StartCallerTime() {
  const dos::ClockReading now = dos::Now();
  Time.StartDay = DayNumber(now.year, now.month, now.day);
  // May pass 1439: 30 minutes from 23:50 end at 1460, and at 00:10, minute 1450, 10 are left.
  Caller.TimeOutMinute = now.hour * 60 + now.minute + Caller.TimeAllowed;
  Caller.MinutesLeft = ComputeMinutesLeft();
  Caller.DoorStartTime = dos::TimeText().substr(0, 5);
}

int ComputeMinutesLeft() { return static_cast<int>(Caller.TimeOutMinute - MinutesSinceStartDay()); }

void CreditChatTime(long start_seconds) {
  long now = dos::WholeSecondsSinceMidnight();
  if (start_seconds > now) now += 86400;  // the chat ran past midnight
  // Part minutes are dropped: 86100 to 300 is 600 seconds after the shift, so 10 minutes.
  const int credit = static_cast<int>((now - start_seconds) / 60);
  Caller.TimeOutMinute += credit;
  Caller.TimeCredit += credit;
}

}  // namespace kit
