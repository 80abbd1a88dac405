/*
 * Checks how a door visit ends: the standard or custom farewell, the DOS share retry, the timed
 * pauses and the exit after a lost carrier. The tests set fields of the shared exit record, run
 * the closing call inside ExitCodeOf to get the program's exit code, then read screen rows,
 * attributes and the elapsed seconds. Settings must be in place before the closing call, because
 * it does not return.
 */
#include "kit/supervision/door_exit.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/state/door_settings.h"
#include "kit/state/exit_state.h"
#include "kit/terminal/connection.h"
#include "platform/dos/services.h"
#include "platform/machine/text_colours.h"
#include "support/dos/dos_helpers.h"
#include "tests/fixtures/supervision_test.h"

namespace {

using kit::Exit;

class DoorExitTest : public supervision_test::SupervisionTest {};

// The 7 and the "k" are marker values: the count must be overwritten with 0, while the key must
// come back untouched.
TEST_F(DoorExitTest, LocalModeTouchesNoPort) {
  EXPECT_EQ(kit::CarrierPresent(), 1);
  int count = 7;
  kit::RemoteKeysWaiting(count);
  EXPECT_EQ(count, 0);
  std::string key = "k";
  kit::ReadRemoteKey(key);
  EXPECT_EQ(key, "k");
  kit::SendToCaller("nothing goes anywhere");
  EXPECT_EQ(Shown(1), "");
}

TEST_F(DoorExitTest, StandardFarewellPausesThreeSeconds) {
  Exit.CarrierLost = 1;  // a forced close: the pauses' carrier tests clear it
  EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0);
  EXPECT_EQ(Elapsed(), 3);
  EXPECT_EQ(Shown(1), "Closing Door . . . Click!");
  EXPECT_EQ(Shown(2), "Returning you to My Board . . . Please wait . . .");
  EXPECT_EQ(Attr(1, 1), machine::kLightGreen);
  EXPECT_EQ(Attr(1, 14), machine::kLightMagenta);  // the dots
  EXPECT_EQ(Attr(1, 20), machine::kLightRed);      // Click!
  EXPECT_EQ(Attr(2, 1), machine::kYellow);
  // "My Board" fills columns 18 to 25, so a name of another length would move the columns checked
  // below.
  EXPECT_EQ(Attr(2, 18), machine::kYellow);  // the board's name keeps the colour before it
  EXPECT_EQ(Attr(2, 27), machine::kLightMagenta);
  EXPECT_EQ(Attr(2, 33), machine::kWhite);
  EXPECT_EQ(Exit.CarrierLost, 0);
}

TEST_F(DoorExitTest, BlankExitLineGivesTheStandardFarewell) {
  Exit.ExitLine1 = "   ";
  Exit.ExitColour1 = machine::kMagenta;
  EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0);
  EXPECT_EQ(Shown(1), "Closing Door . . . Click!");
}

TEST_F(DoorExitTest, CustomFarewellColours) {
  const struct {
    // Colours 1 to 15 are kept; 0 and 16 fall back to 10 on the first line and 13 on the second.
    int colour1, colour2, shown1, shown2;
  } cases[] = {{0, 16, 10, 13}, {5, 3, 5, 3}, {15, 0, 15, 13}};
  for (const auto& c : cases) {
    SetUp();
    Exit.ExitLine1 = "So long";
    Exit.ExitLine2 = "and thanks";
    Exit.ExitColour1 = c.colour1;
    Exit.ExitColour2 = c.colour2;
    EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0);
    EXPECT_EQ(Elapsed(), 0);  // no pauses
    EXPECT_EQ(Shown(1), "So long");
    EXPECT_EQ(Shown(2), "and thanks");
    EXPECT_EQ(Attr(1, 1), c.shown1) << c.colour1;
    EXPECT_EQ(Attr(2, 1), c.shown2) << c.colour2;
  }
}

// The four characters @X0C take no columns, so "c" lands in column 3.
TEST_F(DoorExitTest, ColourCodesInTheExitLineTakeOver) {
  Exit.ExitLine1 = "ab@X0Ccd";
  Exit.ExitColour1 = machine::kMagenta;
  Exit.ExitColour2 = machine::kCyan;
  EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0);
  EXPECT_EQ(Attr(1, 1), machine::kMagenta);
  EXPECT_EQ(Attr(1, 3), machine::kLightRed);
  EXPECT_EQ(Shown(2), "");
}

TEST_F(DoorExitTest, NetworkModePutsTheShareRetryBack) {
  Exit.ExitLine1 = "Bye";
  // Values unlike the DOS defaults of 3 retries and delay 1, so the reset shows.
  dos_helpers::SetShareRetry(5, 2);
  kit::Settings.NetworkMode = 1;
  EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0);
  EXPECT_EQ(dos::CurrentShareRetry().retries, 3);
  EXPECT_EQ(dos::CurrentShareRetry().delay, 1);
}

TEST_F(DoorExitTest, ShareRetryUntouchedWithoutNetworkMode) {
  Exit.ExitLine1 = "Bye";
  dos_helpers::SetShareRetry(5, 2);
  EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0);
  EXPECT_EQ(dos::CurrentShareRetry().retries, 5);
}

TEST_F(DoorExitTest, PauseSeconds) {
  kit::PauseSeconds(0);
  EXPECT_EQ(Elapsed(), 0);
  kit::PauseSeconds(2);
  EXPECT_EQ(Elapsed(), 2);
}

TEST_F(DoorExitTest, PauseSecondsAcrossMidnight) {
  // A target of exactly midnight (86400) can never be reached on the clock of the day.
  ArriveAt(23, 59, 59, 60);
  // 23:59:59 is second 86399, so the target 86400 has to wrap to 0, and two seconds wrap to 1.
  kit::PauseSeconds(1);
  EXPECT_EQ(dos::TimeText(), "00:00:00");
  ArriveAt(23, 59, 59, 60);
  kit::PauseSeconds(2);
  EXPECT_EQ(dos::TimeText(), "00:00:01");
}

TEST_F(DoorExitTest, CarrierLossInLocalModeEndsThroughTheFarewell) {
  // A custom farewell has no pauses, whose carrier tests would clear the CarrierLost flag checked
  // below.
  Exit.ExitLine1 = "Bye";
  EXPECT_EQ(ExitCodeOf([] { kit::CarrierLostExit(); }), 0);
  EXPECT_EQ(Exit.CarrierLost, 1);
  EXPECT_EQ(kit::Caller.PortSpeed, 1);
  EXPECT_EQ(Shown(2), "Carrier Dropped...");
  EXPECT_EQ(Attr(2, 1), machine::kLightRed);
  EXPECT_EQ(Shown(3), "Bye");
}

}  // namespace
