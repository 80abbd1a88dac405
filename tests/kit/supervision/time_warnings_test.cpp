/*
 * Checks how a caller's remaining time turns into warnings, the end of the door and chat credit.
 * Some tests hand a minute count straight to TimeWarnings; the others set the fake clock, start
 * the caller's time, advance the clock and read what follows. The warning stage carries over
 * between calls within a test, so the order of the counts matters.
 */
#include "kit/supervision/time_warnings.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/basics/time_accounting.h"
#include "kit/state/exit_state.h"
#include "kit/state/time_state.h"
#include "platform/machine/text_colours.h"
#include "tests/fixtures/supervision_test.h"

namespace {

using kit::Caller;
using kit::Time;

class TimeWarningsTest : public supervision_test::SupervisionTest {
 protected:
  void SetUp() override {
    SupervisionTest::SetUp();
    kit::Exit.ExitLine1 = "Bye";
  }
  // How many rows of the caller window show the text.
  static int RowsShowing(const std::string& text) {
    int rows = 0;
    // Stops at row 23 to keep the status rows 24 and 25 out; each match adds 1, so a row counts
    // once however often it holds the text.
    for (int row = 1; row <= 23; ++row) rows += Text(row).find(text) != std::string::npos;
    return rows;
  }
};

TEST_F(TimeWarningsTest, EachWarningOnceInLightRed) {
  const struct {
    int minutes;
    const char* message;
  } cases[] = {{5, "You have 5 minutes remaining."},
               {3, "You have 3 minutes remaining."},
               {1, "You have 1 minute remaining."}};
  for (const auto& c : cases) {
    kit::TimeWarnings(c.minutes);
    // The repeat must print nothing, since the stage already equals this count.
    kit::TimeWarnings(c.minutes);
    EXPECT_EQ(RowsShowing(c.message), 1) << c.minutes;
    EXPECT_EQ(Time.WarningStage, c.minutes);
    EXPECT_EQ(Time.TimeCheckGuard, "Y");  // the warning's own print used the guard up
    const int row = RowShowing(c.message);
    EXPECT_EQ(Attr(row, 1), machine::kLightRed);
  }
  // The 5-minute warning comes after an empty line: rows 1 empty, 2 the warning, 3 empty...
  EXPECT_EQ(RowShowing("You have 5 minutes remaining."), 2);
  EXPECT_EQ(RowShowing("You have 3 minutes remaining."), 4);
}

TEST_F(TimeWarningsTest, OtherValuesSayNothing) {
  for (const int minutes : {7, 6, 4, 2}) kit::TimeWarnings(minutes);
  EXPECT_EQ(Time.WarningStage, 0);
  EXPECT_EQ(Shown(1) + Shown(2), "");
}

TEST_F(TimeWarningsTest, ChatCreditBringsTheFiveMinuteWarningBack) {
  kit::TimeWarnings(5);
  kit::TimeWarnings(3);
  // The stage is 3 by now, so 5 counts as new and is printed a second time.
  kit::TimeWarnings(5);
  EXPECT_EQ(RowsShowing("You have 5 minutes remaining."), 2);
}

TEST_F(TimeWarningsTest, TimeUpClosesTheDoor) {
  EXPECT_EQ(ExitCodeOf([] { kit::TimeWarnings(0); }), 0);
  EXPECT_EQ(Time.WarningStage, 99);
  EXPECT_EQ(kit::Exit.CarrierLost, 1);
  // Two empty lines, then the message.
  EXPECT_EQ(RowShowing("Sorry, but your time is up!"), 3);
  // Below zero as well, with no warning given before.
  SetUp();
  kit::Exit.ExitLine1 = "Bye";
  EXPECT_EQ(ExitCodeOf([] { kit::TimeWarnings(-4); }), 0);
  EXPECT_EQ(RowShowing("You have"), 0);
}

TEST_F(TimeWarningsTest, MinutesLeftAcrossMidnight) {
  ArriveAt(23, 0, 0, 500);
  EXPECT_EQ(kit::ComputeMinutesLeft(), 500);
  clock_.Advance(3600);
  EXPECT_EQ(dos::TimeText(), "00:00:00");
  // An hour used leaves 500 - 60 = 440, although the time of day has wrapped to zero.
  EXPECT_EQ(kit::ComputeMinutesLeft(), 440);
}

TEST_F(TimeWarningsTest, FirstCheckAfterTheEndMinuteIsTimeUp) {
  ArriveAt(23, 50, 0, 5);
  clock_.Advance(20 * 60);  // 00:10 of the next day, five minutes after the end
  EXPECT_LE(kit::ComputeMinutesLeft(), 0);
  // The five minutes ran out at 23:55; no warning call is made here, so reading input must itself
  // notice that.
  EXPECT_EQ(ExitCodeOf([this] { ReadQuip(); }), 0);
  EXPECT_GT(RowShowing("Sorry, but your time is up!"), 0);
}

TEST_F(TimeWarningsTest, ChatCreditsWholeMinutes) {
  const struct {
    int start_hour, start_minute, start_second, seconds, credit;
  } cases[] = {{23, 59, 30, 100, 1},  // 23:59:30 to 00:01:10, across midnight
               {10, 0, 0, 179, 2},    // 2 minutes 59 seconds
               {10, 0, 0, 59, 0}};
  for (const auto& c : cases) {
    ArriveAt(c.start_hour, c.start_minute, c.start_second, 60);
    const int before = Caller.TimeOutMinute;
    // A credit other than zero shows that chat time is added to it, not written over it.
    Caller.TimeCredit = 3;
    // Taken before the clock moves. In the first case it is 86370 and the chat ends at 70, so 70 +
    // 86400 - 86370 = 100 seconds, one whole minute.
    const long start = dos::WholeSecondsSinceMidnight();
    clock_.Advance(c.seconds);
    kit::CreditChatTime(start);
    EXPECT_EQ(Caller.TimeOutMinute, before + c.credit) << c.seconds;
    EXPECT_EQ(Caller.TimeCredit, 3 + c.credit) << c.seconds;
  }
}

}  // namespace
