/*
 * Checks how coded text, colour changes and cursor moves act on the local screen, and which ANSI
 * sequence belongs to a colour pair. The tests write through the kit, then read back characters,
 * attributes and the cursor. Output holds the current colours between calls, so what one call
 * selects carries into the next. An attribute is 16 times the background plus the foreground, with
 * 128 for blinking.
 */
#include "kit/terminal/output.h"

#include <gtest/gtest.h>

#include "kit/state/output_state.h"
#include "kit/state/time_state.h"
#include "platform/machine/text_colours.h"
#include "tests/kit/terminal/terminal_fixture.h"

namespace {

using kit::Output;

class OutputTest : public terminal_test::TerminalTest {
 protected:
  // An empty window in light grey on black, the cursor at the top left.
  void FreshWindow() {
    Output = {};
    Output.CurrentForeground = 7;
    kit::LocalSetColour(machine::kLightGrey, machine::kBlack);
    int error = 0;
    // Comes after the colour is set, so the empty cells take light grey on black.
    video::ClearWindow(1, error);
  }
};

TEST(AnsiColourSequenceTest, Examples) {
  // A foreground above 7 sends 1 for bright and then its base colour: light red, 12, is bright 31.
  // Backgrounds up to 7 use the 40s, while higher ones go out as 10 plus their number, 18 for dark
  // grey and 25 for white.
  EXPECT_EQ(kit::AnsiColourSequence(machine::kLightRed, machine::kBlack), "\x1b[1;31;40m");
  EXPECT_EQ(kit::AnsiColourSequence(machine::kLightGrey, machine::kBlue), "\x1b[0;37;44m");
  EXPECT_EQ(kit::AnsiColourSequence(machine::kWhite, machine::kBlue), "\x1b[1;37;44m");
  EXPECT_EQ(kit::AnsiColourSequence(machine::kWhite, machine::kDarkGrey), "\x1b[1;37;18m");
  EXPECT_EQ(kit::AnsiColourSequence(machine::kBrown, machine::kCyan), "\x1b[0;33;46m");
  EXPECT_EQ(kit::AnsiColourSequence(machine::kBlack, machine::kWhite), "\x1b[0;30;25m");
}

// What the local screen shows for a coded text, and the attribute of each shown character.
struct CodedCase {
  const char* text;
  const char* shown;
  // One entry for each shown character, from column 1.
  std::vector<int> attributes;
  int foreground, background;  // the current colours afterwards
};

TEST_F(OutputTest, CodesOnTheLocalScreen) {
  // The first digit is the background and the second the foreground; Z is no hex digit and counts
  // as 0. Background 8 lands on the blink bit: 8 * 16 + 15 = 143. Inverse swaps the halves, 0x1E
  // to 0xE1, and normal puts them back. A lower-case x starts no code, so @xb@ is an unknown macro
  // and vanishes. An @ without a partner swallows the rest, unless a space follows it.
  const CodedCase cases[] = {
      {"A@X0CB", "AB", {7, 12}, 12, 0},
      {"@X1FW", "W", {31}, 15, 1},
      {"@X8FW", "W", {143}, 15, 8},
      {"@X0cW", "W", {12}, 12, 0},
      {"@XZ9W", "W", {9}, 9, 0},
      {"@X07@Xb7", "7", {135}, 7, 0},
      {"@X1E@XiW@XnV", "WV", {0xE1, 0x1E}, 14, 1},
      {"@X0A@XbB@XnN", "BN", {0x8A, 0x0A}, 10, 0},
      {"a@xb@c", "ac", {7, 7}, 7, 0},
      {"a@@b", "ab", {7, 7}, 7, 0},
      {"x@y", "x", {7}, 7, 0},
      {"a @ b", "a b", {7, 7, 7}, 7, 0},
      {"a@bc@d", "ad", {7, 7}, 7, 0},
      {"a@user@b", "ab", {7, 7}, 7, 0},
      {"@", "", {}, 7, 0},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Colours left by one case would otherwise show in the next.
    FreshWindow();
    kit::WriteCodedText(c.text);
    EXPECT_EQ(Shown(1), c.shown);
    for (std::size_t i = 0; i < c.attributes.size(); ++i)
      EXPECT_EQ(Attr(1, static_cast<int>(i) + 1), c.attributes[i]) << "column " << i + 1;
    EXPECT_EQ(Output.CurrentForeground, c.foreground);
    EXPECT_EQ(Output.CurrentBackground, c.background);
    int row = 0, column = 0;
    Cursor(row, column);
    EXPECT_EQ(column, static_cast<int>(std::string(c.shown).size()) + 1);
  }
}

TEST_F(OutputTest, CodeAtTheEndSelectsBlackOnBlack) {
  // Colours other than black, so that the change shows: the missing digits count as 0 and 0.
  Output.CurrentForeground = 14;
  Output.CurrentBackground = 1;
  kit::WriteCodedText("A@X");
  kit::LocalWrite("B", 0);
  EXPECT_EQ(Shown(1), "AB");
  EXPECT_EQ(Attr(1, 2), machine::kBlack);
  EXPECT_EQ(Output.CurrentForeground, 0);
  EXPECT_EQ(Output.CurrentBackground, 0);
}

TEST_F(OutputTest, GraphicsOffStillChangesLocalColours) {
  kit::Caller.GraphicsMode = 0;
  std::string sequence = "kept";
  kit::SelectColour(sequence, machine::kLightRed, machine::kBlue);
  EXPECT_EQ(sequence, "");
  EXPECT_EQ(Output.CurrentForeground, 12);
  EXPECT_EQ(Output.CurrentBackground, 1);
  kit::LocalWrite("W", 0);
  EXPECT_EQ(Attr(1, 1), machine::kLightRed + 16 * machine::kBlue);

  kit::Caller.GraphicsMode = 2;
  // The colours are the same as before, yet the full sequence comes back: a repeated choice is not
  // skipped.
  kit::SelectColour(sequence, machine::kLightRed, machine::kBlue);
  EXPECT_EQ(sequence, "\x1b[1;31;44m");
}

TEST_F(OutputTest, SelectColourMinusFiveChangesNothing) {
  Output.CurrentForeground = 10;
  std::string sequence = "kept";
  // Keeping the foreground turns the whole call into nothing, so the cyan background is ignored
  // too.
  kit::SelectColour(sequence, kit::kKeepColour, machine::kCyan);
  EXPECT_EQ(sequence, "kept");
  EXPECT_EQ(Output.CurrentForeground, 10);
  EXPECT_EQ(Output.CurrentBackground, 0);
}

TEST_F(OutputTest, PrintInColourSetsTheForegroundOnTheCurrentBackground) {
  std::string sequence;
  kit::SelectColour(sequence, machine::kLightGreen, machine::kBlue);
  // Only a foreground is given; the blue comes from the SelectColour call. The two line ends after
  // B leave row 2 empty and put C on row 3.
  kit::PrintInColour("A", 0, 0, machine::kYellow);
  kit::PrintInColour("B", 0, 2, kit::kKeepColour);
  kit::PrintText("C", 1);
  kit::PrintText("D", 0);
  EXPECT_EQ(Shown(1), "AB");
  EXPECT_EQ(Attr(1, 1), machine::kYellow + 16 * machine::kBlue);
  EXPECT_EQ(Attr(1, 2), machine::kYellow + 16 * machine::kBlue);
  EXPECT_EQ(Shown(2), "");
  EXPECT_EQ(Shown(3), "C");
  EXPECT_EQ(Shown(4), "D");
  EXPECT_EQ(Output.CurrentForeground, 14);
}

TEST_F(OutputTest, PrintInColourChecksTheTimeUnlessGuarded) {
  kit::PrintInColour("A", 0, 0, machine::kLightGrey);
  EXPECT_EQ(kit::Caller.MinutesLeft, 30);

  // A marker that lasts only while no time check runs, as a check works out 30 again from the
  // clock.
  kit::Caller.MinutesLeft = 99;
  kit::Time.TimeCheckGuard = "N";
  kit::PrintInColour("B", 0, 0, machine::kLightGrey);
  EXPECT_EQ(kit::Caller.MinutesLeft, 99);
  // The guard holds for one print and then resets itself, so the next one checks the time again.
  EXPECT_EQ(kit::Time.TimeCheckGuard, "Y");
  kit::PrintInColour("C", 0, 0, machine::kLightGrey);
  EXPECT_EQ(kit::Caller.MinutesLeft, 30);
}

TEST_F(OutputTest, LocalCursorPaddingAndErasing) {
  kit::LocalSetCursor(5, 10);
  kit::LocalWrite("abc", 0);
  // abc fills columns 10 to 12 and the padding 13 to 19, so the bar stands in 20. Padding to
  // column 3 does nothing, as the cursor is already past it.
  kit::LocalPadToColumn(20);
  kit::LocalWrite("|", 0);
  kit::LocalPadToColumn(3);
  kit::LocalWrite("x", 0);
  EXPECT_EQ(Text(5, 10, 22), "abc       |x ");

  kit::EraseBackToColumn(18);
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(column, 18);
  EXPECT_EQ(Text(5, 10, 22), "abc          ");
  // A target to the right of the cursor is ignored; erasing never moves forward.
  kit::EraseBackToColumn(30);
  Cursor(row, column);
  EXPECT_EQ(column, 18);

  kit::EraseToLineStart();
  Cursor(row, column);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(Shown(5), "");
}

}  // namespace
