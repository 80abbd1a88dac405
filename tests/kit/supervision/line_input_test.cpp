#include "kit/supervision/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/state/exit_state.h"
#include "kit/state/input_settings.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/output.h"
#include "platform/machine/text_colours.h"
#include "tests/fixtures/supervision_test.h"

namespace {

using kit::Caller;
using kit::Input;

class LineInputTest : public supervision_test::SupervisionTest {
 protected:
  void SetUp() override {
    SupervisionTest::SetUp();
    kit::Exit.ExitLine1 = "Bye";  // a farewell without pauses, so the clock stops at the exit
  }
};

TEST_F(LineInputTest, TypedLineWithBackspaceEchoAndColours) {
  TypeText("ab\bc\r");
  ReadQuip();
  EXPECT_EQ(Input.Answer, "ac");
  EXPECT_EQ(Shown(1), ">ac");
  EXPECT_EQ(Attr(1, 1), machine::kWhite);      // the prompt in its colour
  EXPECT_EQ(Attr(1, 2), machine::kLightCyan);  // typed text in InputColour
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(row, 2);  // the answer ends with a line end
  EXPECT_EQ(column, 1);
  // The first pass drew the status rows.
  EXPECT_NE(Text(24).find("Timeleft :  60"), std::string::npos);
}

TEST_F(LineInputTest, BlankLinesAfterThePromptAndBackspaceOnEmptyAnswer) {
  TypeText("\bx\r");
  int max_length = 0;
  kit::InputLine("Name?", 2, max_length, machine::kYellow);
  EXPECT_EQ(Input.Answer, "x");
  EXPECT_EQ(Shown(1), "Name?");
  EXPECT_EQ(Shown(2), "");
  EXPECT_EQ(Shown(3), "x");
}

TEST_F(LineInputTest, LengthLimitOf77) {
  TypeText(std::string(77, 'q') + "zz\b!\r");  // past the limit; backspace makes room
  ReadQuip();
  EXPECT_EQ(Input.Answer, std::string(76, 'q') + "!");
}

TEST_F(LineInputTest, AllowedKeysFilter) {
  Input.AllowedKeys = "ab";
  TypeText("abcab\x1b\r");
  int max_length = 0;
  kit::InputLine("", 0, max_length, machine::kWhite);
  EXPECT_EQ(Input.Answer, "abab");
}

TEST_F(LineInputTest, EchoMaskShowsStarsAndKeepsTheLetters) {
  Input.EchoMask = "*";
  TypeText("xyz\r");
  ReadQuip();
  EXPECT_EQ(Input.Answer, "xyz");
  EXPECT_EQ(Shown(1), ">***");
}

TEST_F(LineInputTest, EchoOffShowsNothing) {
  Input.KeyEchoOff = 1;
  TypeText("xyz\r");
  ReadQuip();
  EXPECT_EQ(Input.Answer, "xyz");
  EXPECT_EQ(Shown(1), ">");
}

TEST_F(LineInputTest, SingleKeyMode) {
  int max_length = -1;
  Type('\r');
  kit::InputLine("", 0, max_length, machine::kYellow);
  EXPECT_EQ(Input.Answer, "");
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(row, 2);

  TypeText("kq");
  kit::InputLine("", 0, max_length, machine::kYellow);
  EXPECT_EQ(Input.Answer, "k");
  EXPECT_EQ(Shown(2), "k");
  EXPECT_EQ(kit::GetKey(), "q");  // only one key was taken
}

TEST_F(LineInputTest, SkipNextNewlineLeavesTheCursorOnTheLine) {
  Input.SkipNextNewline = 1;
  TypeText("ok\r");
  ReadQuip();
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(Input.SkipNextNewline, 0);
}

TEST_F(LineInputTest, KeyboardTimeoutClosesTheDoor) {
  const int code = ExitCodeOf([this] { ReadQuip(); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Elapsed(), 300);
  EXPECT_EQ(kit::Exit.CarrierLost, 1);
  // Straight after the prompt, in light red.
  EXPECT_EQ(Shown(1), ">Sorry, but your keyboard time has expired!");
  EXPECT_EQ(Attr(1, 2), machine::kLightRed);
}

// A one-key question is a wait for typed input too: a caller who walks away is let go at the
// keyboard limit, or when the time is up first.
TEST_F(LineInputTest, KeyWaitEndsAtTheKeyboardLimitOrTimeUp) {
  const struct {
    int minutes_allowed;
    const char* message;
    long elapsed;
  } cases[] = {
      {60, "Sorry, but your keyboard time has expired!", 300},
      {2, "Sorry, but your time is up!", 120},
  };
  for (const auto& c : cases) {
    ArriveAt(10, 0, 0, c.minutes_allowed);
    kit::Exit.CarrierLost = 0;
    EXPECT_EQ(ExitCodeOf([] { kit::WaitForKey(); }), 0) << c.message;
    EXPECT_GT(RowShowing(c.message), 0) << c.message;
    EXPECT_EQ(Elapsed(), c.elapsed) << c.message;
    EXPECT_EQ(kit::Exit.CarrierLost, 1);
  }
  At(idle_seconds_ + 10, [this] { TypeText("y"); });
  ArriveAt(10, 0, 0, 60);
  EXPECT_EQ(kit::WaitForKey(), "y");
}

// A wait sleeps until its next check is due: the key wait until the keyboard limit or the next
// time warning, the input line also until the clock on the status rows turns its minute.
TEST_F(LineInputTest, EachWaitSleepsUntilItsNextCheckIsDue) {
  const struct {
    int second;  // of 10:00
    int minutes_allowed;
    bool input_line;
    double asked;
  } cases[] = {
      {0, 60, false, 300},  // the keyboard limit
      {0, 7, false, 120},   // 5 minutes left, at 10:02
      {0, 3, false, 120},   // 3 left now (warned at once), then 1 left, at 10:02
      {30, 60, true, 30},   // the clock shows 10:01
      {0, 60, true, 60},
  };
  for (const auto& c : cases) {
    ArriveAt(10, 0, c.second, c.minutes_allowed);
    At(idle_seconds_ + 1, [this] { TypeText("\r"); });
    const std::size_t before = IdleAsked().size();
    if (c.input_line) {
      ReadQuip();
    } else {
      kit::WaitForKey();
    }
    ASSERT_GT(IdleAsked().size(), before);
    EXPECT_DOUBLE_EQ(IdleAsked()[before], c.asked) << c.second << " " << c.minutes_allowed;
  }
}

TEST_F(LineInputTest, OnlyAnAddedKeyRenewsTheDeadline) {
  Input.AllowedKeys.erase(0, 31);  // no control characters
  // Ignored: a control key, an unknown extended key, a key past the limit.
  At(100, [this] {
    TypeText("\x01");
    TypeExtended(59);  // F1
  });
  EXPECT_EQ(ExitCodeOf([this] { ReadQuip(); }), 0);
  EXPECT_EQ(Elapsed(), 300);
}

TEST_F(LineInputTest, AnAcceptedKeyRenewsTheDeadline) {
  At(100, [this] { TypeText("a"); });
  EXPECT_EQ(ExitCodeOf([this] { ReadQuip(); }), 0);
  EXPECT_EQ(Elapsed(), 400);
  EXPECT_EQ(Input.Answer, "a");
}

TEST_F(LineInputTest, DeadlineAcrossMidnight) {
  ArriveAt(23, 58, 0, 60);
  EXPECT_EQ(ExitCodeOf([this] { ReadQuip(); }), 0);
  // Neither at once nor a day later: five minutes, ending at 00:03 of the next day.
  EXPECT_EQ(Elapsed(), 300);
  EXPECT_EQ(dos::TimeText(), "00:03:00");
}

TEST_F(LineInputTest, SysopKeysToggleTheStatusFlags) {
  Caller.PrinterOn = 0;
  Caller.PageBellOn = 0;
  Caller.CallerAlarmOn = -1;
  TypeExtended(61);  // F3
  TypeExtended(62);  // F4
  TypeExtended(65);  // F7
  TypeText("\r");
  ReadQuip();
  EXPECT_EQ(Caller.PrinterOn, -1);
  EXPECT_EQ(Caller.PageBellOn, -1);
  EXPECT_EQ(Caller.CallerAlarmOn, 0);
  EXPECT_EQ(Text(24, 40, 44), "(PB) ");
  EXPECT_EQ(Input.Answer, "");  // extended keys never enter the answer
}

TEST_F(LineInputTest, AltXAndAltNExcludeEachOther) {
  Caller.SysopNext = -1;
  TypeExtended(45);  // Alt-X
  TypeText("\r");
  ReadQuip();
  EXPECT_EQ(Caller.ExitToDos, -1);
  EXPECT_EQ(Caller.SysopNext, 0);
  EXPECT_EQ(Text(25, 73, 73), "X");

  TypeExtended(49);  // Alt-N
  TypeText("\r");
  ReadQuip();
  EXPECT_EQ(Caller.SysopNext, -1);
  EXPECT_EQ(Caller.ExitToDos, 0);
  EXPECT_EQ(Text(25, 73, 73), "N");
}

TEST_F(LineInputTest, ToggleLeavesAFlagThatIsNeitherOnNorOff) {
  Caller.PrinterOn = 1;
  TypeExtended(61);
  TypeText("\r");
  ReadQuip();
  EXPECT_EQ(Caller.PrinterOn, 1);
}

TEST_F(LineInputTest, F8SendsTheCallerBackToTheBoard) {
  TypeText("half a quip");
  TypeExtended(66);
  EXPECT_EQ(ExitCodeOf([this] { ReadQuip(); }), 0);
  EXPECT_EQ(kit::Exit.CarrierLost, 1);
  const int row = RowShowing("Sysop requested you return to My Board...");
  ASSERT_EQ(row, 4);  // three line ends after the typed text
  EXPECT_EQ(Attr(row, 1), machine::kLightRed);
}

TEST_F(LineInputTest, StatusRowsFollowTheClock) {
  At(61, [this] { TypeText("\r"); });
  ReadQuip();
  // A minute passed while waiting: the clock and the minutes left were redrawn.
  EXPECT_EQ(Text(25, 74, 78), "10:01");
  EXPECT_NE(Text(24).find("Timeleft :  59"), std::string::npos);
}

TEST_F(LineInputTest, FiveMinutesLeftWarnsInsideTheLoop) {
  ArriveAt(10, 0, 0, 6);
  At(61, [this] { TypeText("\r"); });
  ReadQuip();
  EXPECT_GT(RowShowing("You have 5 minutes remaining."), 0);
}

TEST_F(LineInputTest, EchoKeyAndBellInLocalMode) {
  kit::EchoKey("a");
  Input.EchoMask = "#";
  kit::EchoKey("b");
  Input.KeyEchoOff = 1;
  kit::EchoKey("c");
  EXPECT_EQ(Shown(1), "a#");
  kit::Bell();  // the local bell is not a character on the screen
  EXPECT_EQ(Shown(1), "a#");
}

}  // namespace
