/*
 * Checks the two calls that go around a reader's own parsing. kit::BeginReader sets eight data
 * bits and joins the sysop's names; the test then fills kit::Caller as a parser would, and
 * kit::FinishReader derives the first name and the times from it and the clock, so it has to come
 * last.
 */
#include "kit/drop_files/reader_begin_finish.h"

#include <gtest/gtest.h>

#include "kit/state/caller_record.h"
#include "kit/state/output_state.h"
#include "tests/fixtures/pc_test.h"

namespace {

using ReaderBeginFinish = testing_support::PcTest;

TEST(FirstWordOf, TextBeforeTheFirstBlank) {
  EXPECT_EQ(kit::FirstWordOf("JOHN Q PUBLIC"), "JOHN");
  EXPECT_EQ(kit::FirstWordOf("PAT"), "PAT");
  EXPECT_EQ(kit::FirstWordOf(" LEADING"), "");
  EXPECT_EQ(kit::FirstWordOf(""), "");
}

TEST_F(ReaderBeginFinish, CommonStepsFillTheRunFields) {
  kit::Caller.SysopFirstName = "Pat";
  kit::Caller.SysopLastName = "Sysop";
  kit::Caller.DataBits = 7;
  kit::BeginReader();
  EXPECT_EQ(kit::Caller.DataBits, 8);
  EXPECT_EQ(kit::Caller.SysopName, "Pat Sysop");

  kit::Caller.UserName = "JOHN PUBLIC";
  kit::Caller.PortSpeed = 1;
  kit::Caller.TimeAllowed = 90;
  clock_.Set(23, 50, 30);
  kit::FinishReader("", "");
  EXPECT_EQ(kit::Caller.FirstName, "JOHN");
  // 1430 + 90 = 1520, beyond the 1440 minutes of a day: the limit runs on past midnight without
  // wrapping.
  EXPECT_EQ(kit::Caller.TimeOutMinute, 23 * 60 + 50 + 90);
  EXPECT_EQ(kit::Caller.MinutesLeft, 90);
  EXPECT_EQ(kit::Caller.DoorStartTime, "23:50");
  EXPECT_EQ(kit::Output.CurrentForeground, 7);
}

TEST_F(ReaderBeginFinish, ReaderThatNamesTheFirstNameItselfKeepsIt) {
  kit::Caller.UserName = "JOHN PUBLIC";
  kit::Caller.FirstName = "Johnny";
  kit::Caller.PortSpeed = 1;
  kit::FinishReader("", "", false);
  EXPECT_EQ(kit::Caller.FirstName, "Johnny");
}

}  // namespace
