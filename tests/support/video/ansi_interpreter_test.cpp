/*
 * Sends text with ANSI escape sequences through the window driver and checks the cells, attributes
 * and cursor that result. Two tables drive parameterized tests, each row on a freshly powered-on
 * machine, and single tests cover what needs both windows, several writes or another window shape.
 * Every test defines its windows before it writes. Window 1 covers rows 1 to 23 and window 2
 * starts at row 24. An attribute has the foreground in its low four bits and the background and
 * blink above them.
 */
#include <string>

#include "platform/machine/speaker.h"
#include "tests/support/video/video_test_fixture.h"

namespace {

using video_testing::VideoTest;

// Text written into the caller window with ANSI on; what row 1 shows, the attribute of its
// first cell, and where the cursor ends (1-based).
struct AnsiCase {
  const char* name;
  std::string text;
  std::string row1;
  std::uint8_t first_attribute;
  int row;
  int column;
};

class AnsiTable : public VideoTest, public ::testing::WithParamInterface<AnsiCase> {};

TEST_P(AnsiTable, ShowsRowAttributeAndCursor) {
  const AnsiCase& c = GetParam();
  DefineDoorWindows();
  Write(1, c.text);
  EXPECT_EQ(RowText(1), c.row1);
  EXPECT_EQ(AttributeAt(1, 1), c.first_attribute);
  EXPECT_EQ(CursorOf(1), std::make_pair(c.row, c.column));
  EXPECT_EQ(RowText(24), "");  // the status window is never touched
}

// A tab moves nine columns: from 71 it lands on 80, where X fits and the cursor wraps to row 2;
// from 75 it would pass the edge, so X goes to row 2. Colours change from ANSI to PC order, so
// 33;44 gives 0x16. 1;5;44 makes 0x9F, and reverse swaps only the two colours, giving 0xF9. 2561
// is 10 * 256 + 1, so its low byte means bright. Digits after the tenth parameter run on into it,
// so 1 followed by 31 sets neither bright nor red.
const AnsiCase kAnsiCases[] = {
    {"Plain", "Hello", "Hello", 0x07, 1, 6},
    {"CarriageReturn", "Hello\rJ", "Jello", 0x07, 1, 2},
    {"LineFeedKeepsColumn", "ab\ncd", "ab", 0x07, 2, 5},
    {"BackspaceDoesNotErase", "abc\b\bX", "aXc", 0x07, 1, 3},
    {"BackspaceStopsAtLeftEdge", "\b\bA", "A", 0x07, 1, 2},
    {"TabMovesNineColumns", "a\tb", "a         b", 0x07, 1, 12},
    {"TabLandingOnRightEdge", "\x1b[1;71H\tX", std::string(79, ' ') + "X", 0x07, 2, 1},
    {"TabPastRightEdgeWraps", "\x1b[1;75H\tX", "", 0x07, 2, 2},
    {"CursorPosition", "\x1b[2;5HX", "", 0x07, 2, 6},
    {"CursorHome", "abc\x1b[HX", "Xbc", 0x07, 1, 2},
    {"CursorHomeWithF", "abc\x1b[1;2fX", "aXc", 0x07, 1, 3},
    {"ZeroCountsAsOne", "abc\x1b[0;0HX", "Xbc", 0x07, 1, 2},
    {"PositionClampedToBottomRow", "\x1b[24;1H", "", 0x07, 23, 1},
    {"PositionClampedToRightEdge", "\x1b[1;99H", "", 0x07, 1, 80},
    {"Up", "\x1b[5;5H\x1b[2A", "", 0x07, 3, 5},
    {"UpStopsAtTop", "\x1b[3;1H\x1b[9A", "", 0x07, 1, 1},
    {"UpOnTopRowDoesNothing", "\x1b[1;4H\x1b[A", "", 0x07, 1, 4},
    {"DownZeroMeansOne", "\x1b[B", "", 0x07, 2, 1},
    {"DownStopsAtBottom", "\x1b[40B", "", 0x07, 23, 1},
    {"UsesLastParameter", "\x1b[1;3B", "", 0x07, 4, 1},
    {"Right", "\x1b[1;78H\x1b[5C", "", 0x07, 1, 80},
    {"Left", "\x1b[1;10H\x1b[3D", "", 0x07, 1, 7},
    {"LeftStopsAtEdge", "\x1b[1;3H\x1b[5D", "", 0x07, 1, 1},
    {"SaveAndRestore", "\x1b[1;4H\x1b[s\x1b[9;9H\x1b[uX", "   X", 0x07, 1, 5},
    {"EraseToEndOfLine", "abcdef\x1b[1;3H\x1b[K", "ab", 0x07, 1, 3},
    {"ClearWindowHomes", "abc\x1b[2J", "", 0x07, 1, 1},
    {"JWithoutTwoShowsJ", "abc\x1b[J", "abcJ", 0x07, 1, 5},
    {"JWithOtherParameterShowsJ", "abc\x1b[1J", "abcJ", 0x07, 1, 5},
    {"UnknownCommandShown", "\x1b[5Z", "Z", 0x07, 1, 2},
    {"QuestionMarkEndsSequence", "\x1b[?7h", "?7h", 0x07, 1, 4},
    {"EscapeWithoutBracketDropped", "\x1bXY", "XY", 0x07, 1, 3},
    {"EqualsIgnored", "\x1b[=1mA", "A", 0x0F, 1, 2},
    {"BrightRed", "\x1b[1;31mX", "X", 0x0C, 1, 2},
    {"Reverse", "\x1b[7mX", "X", 0x70, 1, 2},
    {"ReverseKeepsBrightAndBlink", "\x1b[1;5;44;7mX", "X", 0xF9, 1, 2},
    {"EmptyParameterResets", "\x1b[1;31m\x1b[mX", "X", 0x07, 1, 2},
    {"TrailingEmptyParameterResets", "\x1b[1;31;mX", "X", 0x07, 1, 2},
    {"Dim", "\x1b[1m\x1b[2mX", "X", 0x07, 1, 2},
    {"UnderlineIsBlue", "\x1b[4mX", "X", 0x01, 1, 2},
    {"Blink", "\x1b[5mX", "X", 0x87, 1, 2},
    {"Hidden", "\x1b[8mX", "X", 0x00, 1, 2},
    {"ColoursInPcOrder", "\x1b[33;44mX", "X", 0x16, 1, 2},
    {"WhiteOnRed", "\x1b[1;37;41mX", "X", 0x4F, 1, 2},
    {"CyanOnMagenta", "\x1b[36;45mX", "X", 0x53, 1, 2},
    {"UnknownAttributeIgnored", "\x1b[99;38;48mX", "X", 0x07, 1, 2},
    {"DigitCarriesLowByteOnly", "\x1b[2561mX", "X", 0x0F, 1, 2},
    {"EleventhParameterAddsToTenth", "\x1b[0;0;0;0;0;0;0;0;0;1;31mX", "X", 0x07, 1, 2},
};

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Ansi, AnsiTable, ::testing::ValuesIn(kAnsiCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoTest, EraseToEndOfLineUsesWindowAttribute) {
  DefineDoorWindows();
  // The erase blanks columns 3 to 80 in the attribute current at that moment, 0x17; a and b keep
  // the 0x07 they were written with.
  Write(1, "abcdef\x1b[1;3H\x1b[44m\x1b[K");
  EXPECT_EQ(RowText(1), "ab");
  EXPECT_EQ(Attributes(1, 1, 4), "07 07 17 17");
  EXPECT_EQ(AttributeAt(1, 80), 0x17);
  EXPECT_EQ(AttributeAt(2, 1), 0x07);
}

TEST_F(VideoTest, ClearSequenceClearsOnlyTheWindow) {
  DefineDoorWindows();
  Write(2, "\x1b[1;33;44mstatus line");
  // 41 is a red background, which is 4 in PC order, so the clear leaves 0x47 in the window's cells
  // while window 2 keeps its own 0x1E.
  Write(1, "one\r\ntwo\r\nthree\x1b[41m\x1b[2J");
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(RowText(row), "") << "row " << row;
    EXPECT_EQ(AttributeAt(row, 1), 0x47) << "row " << row;
    EXPECT_EQ(AttributeAt(row, 80), 0x47) << "row " << row;
  }
  EXPECT_EQ(RowText(24), "status line");
  EXPECT_EQ(Attributes(24, 1, 3), "1E 1E 1E");
  EXPECT_EQ(CursorOf(1), std::make_pair(1, 1));
}

TEST_F(VideoTest, SequenceSplitAcrossWritesIsUnderstood) {
  DefineDoorWindows();
  // The cuts fall right after ESC and between the digits of 31, so both the state and a half-read
  // number must outlive a call.
  Write(1, "A\x1b");
  Write(1, "[1;3");
  Write(1, "1mB");
  EXPECT_EQ(RowText(1), "AB");
  EXPECT_EQ(Attributes(1, 1, 2), "07 0C");
}

TEST_F(VideoTest, EscapeStateIsKeptPerWindow) {
  DefineDoorWindows();
  // Window 1 is left with the digit 3 pending. The S must appear in window 2 as text, and the
  // later 1 must still complete 31, giving 0x04.
  Write(1, "\x1b[3");
  Write(2, "S");
  Write(1, "1mX");
  EXPECT_EQ(RowText(24), "S");
  EXPECT_EQ(AttributeAt(24, 1), 0x07);
  EXPECT_EQ(AttributeAt(1, 1), 0x04);
}

// A control character inside an unfinished sequence acts at once and the sequence goes on.
struct PendingCase {
  const char* name;
  std::string text;  // ends in X, written after the full sequence ESC[1;31m
  // Where the X lands, 1-based, after the control character has moved the cursor.
  int row;
  int column;
  std::string row1;
};

class PendingSequence : public VideoTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingSequence, ControlActsAndSequenceCompletes) {
  const PendingCase& c = GetParam();
  DefineDoorWindows();
  Write(1, c.text);
  // 0x0C is bright red, so both 1 and 31 must have survived the control character between them.
  EXPECT_EQ(CellAt(c.row, c.column), 0x0C00 | 'X');
  EXPECT_EQ(RowText(1), c.row1);
}

// The line feed keeps the column, so X lands at row 2, column 3. The backspace moves from column 5
// to 4 and X replaces d. The tab moves from column 2 to 11. The form feed clears the window and
// leaves X alone at the top left.
const PendingCase kPendingCases[] = {
    {"CarriageReturn", "abcd\x1b[1;\r31mX", 1, 1, "Xbcd"},
    {"LineFeed", "ab\x1b[1\n;31mX", 2, 3, "ab"},
    {"Backspace", "abcd\x1b[1;3\b1mX", 1, 4, "abcX"},
    {"Tab", "a\x1b[\t1;31mX", 1, 11, "a         X"},
    {"Bell", "ab\x1b[1;\a31mX", 1, 3, "abX"},
    {"FormFeed", "abcd\x1b[1;3\f1mX", 1, 1, "X"},
};

INSTANTIATE_TEST_SUITE_P(Ansi, PendingSequence, ::testing::ValuesIn(kPendingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoTest, BellInsidePendingSequenceSounds) {
  DefineDoorWindows();
  Write(1, "\x1b[\a");
  // One BEL makes two beeps, as the default bell plays two tones.
  EXPECT_EQ(machine::SpeakerBeeps(), 2u);
}

TEST_F(VideoTest, WordWrapSwitchedBySequences) {
  int error = 99;
  video::DefineWindow(1, 0, 1, 1, 5, 10, error);
  video::EnableAnsi(1, error);
  // "hello " leaves four of the ten columns, too few for bigworld, so the word moves down whole.
  Write(1, "\x1b[=7hhello bigworld");
  EXPECT_EQ(RowText(1, 1, 10), "hello");
  EXPECT_EQ(RowText(2, 1, 10), "bigworld");
  // The clear gives an empty window to compare in. ESC[l switches wrapping off without the =7, and
  // the word then breaks after its fourth letter.
  Write(1, "\x1b[2J\x1b[lhello bigworld");
  EXPECT_EQ(RowText(1, 1, 10), "hello bigw");
  EXPECT_EQ(RowText(2, 1, 10), "orld");
}

TEST_F(VideoTest, WithoutAnsiEscapesAreShown) {
  DefineDoorWindows();
  int error = 99;
  video::DisableAnsi(1, error);
  EXPECT_EQ(error, video::kOk);
  // The sequence takes five cells, ESC included, so X is in column 6 and keeps the plain
  // attribute.
  Write(1, "\x1b[31mX");
  EXPECT_EQ(RowText(1), "\x1b[31mX");
  EXPECT_EQ(AttributeAt(1, 6), 0x07);
}

}  // namespace
