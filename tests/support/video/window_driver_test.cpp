/*
 * Tests of the window driver's own calls: defining windows, the errors it returns, scrolling,
 * wrapping, tabs, clearing and the cursor. Text goes in through Write, and the results are read
 * back from video memory, from the driver's 1-based screen cursor and from the machine's 0-based
 * hardware cursor. A window must be defined before it takes text. The NarrowWindow tests use a
 * window of ten columns and three rows with word wrap on, so that edges are reached with short
 * strings.
 */
#include <string>

#include "platform/machine/bios.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/video_adapter.h"
#include "tests/support/video/video_test_fixture.h"

namespace {

using video_testing::VideoTest;

TEST_F(VideoTest, EveryOperationRefusesOtherWindowNumbers) {
  // Windows 1 and 2 are the valid ones; 0 and 3 lie just outside. The error is set back to 99
  // before each call, so that a kBadWindow left by the last call cannot pass for this one's
  // answer.
  for (const int window : {0, 3, -1, 255}) {
    int error = 99, row = 0, column = 0;
    video::DefineWindow(window, 0, 1, 1, 23, 80, error);
    EXPECT_EQ(error, video::kBadWindow);
    error = 99;
    video::EnableAnsi(window, error);
    EXPECT_EQ(error, video::kBadWindow);
    error = 99;
    video::DisableAnsi(window, error);
    EXPECT_EQ(error, video::kBadWindow);
    error = 99;
    video::WriteText(window, "x", error);
    EXPECT_EQ(error, video::kBadWindow);
    error = 99;
    video::GetCursor(window, row, column, error);
    EXPECT_EQ(error, video::kBadWindow);
    error = 99;
    video::SetCursor(window, 1, 1, error);
    EXPECT_EQ(error, video::kBadWindow);
    error = 99;
    video::ClearWindow(window, error);
    EXPECT_EQ(error, video::kBadWindow);
    error = 99;
    video::SetAttribute(window, 0x1F, error);
    EXPECT_EQ(error, video::kBadWindow);
    error = 99;
    video::SetWordWrap(window, 1, error);
    EXPECT_EQ(error, video::kBadWindow);
    error = 99;
    video::SetTabWidth(window, 4, error);
    EXPECT_EQ(error, video::kBadWindow);
  }
  EXPECT_EQ(RowText(1), "");
}

TEST_F(VideoTest, UndefinedWindowRefusesTextAndLeavesScreen) {
  const auto before = Snapshot(1, 25);
  int error = 99;
  video::WriteText(1, "hello", error);
  EXPECT_EQ(error, video::kWindowUndefined);
  error = 99;
  // A form feed would clear a defined window, so it too must be refused here.
  video::WriteText(2, "\f", error);
  EXPECT_EQ(error, video::kWindowUndefined);
  error = 99;
  video::ClearWindow(1, error);
  EXPECT_EQ(error, video::kWindowUndefined);
  error = 99;
  video::SetCursor(2, 5, 5, error);
  EXPECT_EQ(error, video::kWindowUndefined);
  EXPECT_EQ(Snapshot(1, 25), before);
  EXPECT_EQ(machine::Cursor().row, 0);
}

TEST_F(VideoTest, ResetUndefinesBothWindows) {
  DefineDoorWindows();
  video::ResetVideoDriver();
  int error = 99;
  video::WriteText(1, "x", error);
  EXPECT_EQ(error, video::kWindowUndefined);
  error = 99;
  video::WriteText(2, "x", error);
  EXPECT_EQ(error, video::kWindowUndefined);
}

TEST_F(VideoTest, PowerOnForgetsTheVideoSegment) {
  DefineDoorWindows();
  // The same driver on a monochrome machine must look at the equipment word again.
  machine::PowerOn({.monochrome = true});
  DefineDoorWindows();
  Write(1, "M");
  EXPECT_EQ(machine::Peek(machine::kMonoSegment, 0), 'M');
}

TEST_F(VideoTest, PageAboveThreeRefusedOnColour) {
  int error = 99;
  video::DefineWindow(1, 4, 1, 1, 23, 80, error);
  EXPECT_EQ(error, video::kBadPage);
  error = 99;
  video::WriteText(1, "x", error);  // a refused definition defines nothing
  EXPECT_EQ(error, video::kWindowUndefined);

  video::DefineWindow(1, 3, 1, 1, 23, 80, error);
  EXPECT_EQ(error, video::kOk);
  // P and 3 go to page 3, at 4096 * 3 in video memory. The cursor table has one word per page, so
  // page 3 is at +6, and 0x0002 there is row 0, column 2.
  Write(1, "P3");
  EXPECT_EQ(CellAt(1, 1, 3), 0x0700 | 'P');
  EXPECT_EQ(CellAt(1, 2, 3), 0x0700 | '3');
  EXPECT_EQ(RowText(1), "");
  // The hardware cursor of page 3, not of the page on show.
  EXPECT_EQ(machine::PeekWord(machine::kBiosSegment, machine::kBdaCursorPositions + 6), 0x0002);
  EXPECT_EQ(machine::Cursor().column, 0);
}

TEST_F(VideoTest, FailedRedefinitionKeepsTheWindow) {
  DefineDoorWindows();
  int error = 99;
  video::DefineWindow(1, 7, 5, 5, 10, 10, error);
  EXPECT_EQ(error, video::kBadPage);
  // Row 23, column 80 can be reached only within the old bounds; the refused ones would have
  // clamped the cursor to 10, 10.
  Write(1, "\x1b[23;80H");
  EXPECT_EQ(CursorOf(1), std::make_pair(23, 80));
}

TEST_F(VideoTest, MonochromeUsesItsSegmentAndPageZero) {
  machine::PowerOn({.monochrome = true});
  int error = 99;
  // Page 7 is accepted on a monochrome machine and served as page 0: the text starts at offset 0
  // of its segment.
  video::DefineWindow(1, 7, 1, 1, 23, 80, error);
  EXPECT_EQ(error, video::kOk);
  video::EnableAnsi(1, error);
  Write(1, "\x1b[1mMono");
  EXPECT_EQ(machine::Peek(machine::kMonoSegment, 0), 'M');
  EXPECT_EQ(machine::Peek(machine::kMonoSegment, 1), 0x0F);
  EXPECT_EQ(machine::Cursor().column, 4);
  EXPECT_EQ(machine::CrtStatusReads(), 0u);
}

TEST_F(VideoTest, PlainCgaWaitsForRetraceAndFinishes) {
  // Without an EGA the driver waits for retrace as it stores cells, which shows as reads of the
  // CRT status port.
  machine::PowerOn({.ega = false});
  DefineDoorWindows();
  Write(1, "snow\r\n\x1b[31mfree");
  EXPECT_EQ(RowText(1), "snow");
  EXPECT_EQ(RowText(2), "free");
  EXPECT_EQ(AttributeAt(2, 1), 0x04);
  EXPECT_GE(machine::CrtStatusReads(), 8u);  // at least one wait per stored cell
}

TEST_F(VideoTest, EgaNeedsNoRetraceWait) {
  DefineDoorWindows();
  Write(1, "no snow\r\n");
  EXPECT_EQ(machine::CrtStatusReads(), 0u);
}

TEST_F(VideoTest, OverriddenSegmentServesLaterWindows) {
  int error = 99;
  video::DefineWindow(2, 0, 24, 1, 25, 80, error);
  // A window keeps the segment it got when it was defined, so window 2 goes on writing to the
  // screen and only window 1 uses A000.
  video::OverrideVideoSegment(0xA000);
  video::DefineWindow(1, 0, 1, 1, 23, 80, error);
  Write(1, "A");
  Write(2, "B");
  EXPECT_EQ(machine::Peek(0xA000, 0), 'A');
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(24), "B");
}

TEST_F(VideoTest, SegmentAtTopOfMemoryWrapsAsRealModeDoes) {
  video::OverrideVideoSegment(0xFFFF);
  int error = 99;
  video::DefineWindow(1, 0, 1, 1, 1, 80, error);
  // Each cell takes two bytes, so the 7 is at offset 14 and the 8 at offset 16, one byte past the
  // top of the first megabyte. The f is at offset 30, which wraps to address 14.
  Write(1, "0123456789abcdef");
  EXPECT_EQ(machine::Peek(0xFFFF, 14), '7');
  EXPECT_EQ(machine::Peek(0, 0), '8');  // FFFF:0010 is address 0 without an A20 line
  EXPECT_EQ(machine::Peek(0, 14), 'f');
}

TEST_F(VideoTest, TextBeyondLastRowScrollsOnlyTheCallerWindow) {
  DefineDoorWindows();
  // Mixed colours in the status rows make a stray scroll or a changed attribute show in the
  // snapshot.
  Write(2, "\x1b[1;37;44mtime left 42\r\n\x1b[0;32mstatus two");
  const auto status = Snapshot(24, 25);
  int error = 99;
  video::SetAttribute(1, 0x1E, error);
  for (int line = 1; line <= 30; ++line) Write(1, "line " + std::to_string(line) + "\r\n");
  for (int row = 1; row <= 22; ++row)
    EXPECT_EQ(RowText(row), "line " + std::to_string(row + 8)) << "row " << row;
  EXPECT_EQ(RowText(23), "");
  EXPECT_EQ(Attributes(23, 1, 2), "1E 1E");  // the line scrolled in, in the window attribute
  EXPECT_EQ(Snapshot(24, 25), status);
  EXPECT_EQ(CursorOf(1), std::make_pair(23, 1));
  EXPECT_EQ(machine::Cursor().row, 22);
}

TEST_F(VideoTest, WrapAtCharacterContinuesOnNextRow) {
  DefineDoorWindows();
  // The last a fills column 80 and wraps the cursor at once, so b goes to row 2, column 1.
  Write(1, std::string(80, 'a') + "b");
  EXPECT_EQ(RowText(1), std::string(80, 'a'));
  EXPECT_EQ(RowText(2), "b");
  EXPECT_EQ(CursorOf(1), std::make_pair(2, 2));
}

// RowText reads from screen column 1 while the window starts at column 3, so the expected rows
// begin with two blanks.
class NarrowWindow : public VideoTest {
 protected:
  // Rows 2-4, columns 3-12 of the screen: ten cells wide, three rows high.
  void SetUp() override {
    VideoTest::SetUp();
    int error = 99;
    video::DefineWindow(1, 0, 2, 3, 4, 12, error);
    ASSERT_EQ(error, video::kOk);
    video::EnableAnsi(1, error);
    video::SetWordWrap(1, 1, error);
    ASSERT_EQ(error, video::kOk);
  }
};

TEST_F(NarrowWindow, WordReachingRightEdgeMovesWithItsAttributes) {
  // hello and its blank fill columns 3 to 8 and big goes to 9 to 11, so the w reaches the edge at
  // 12. The four letters bigw move down with their attributes, 04 04 04 02, and orld follows them.
  Write(1, "hello \x1b[31mbig\x1b[32mworld");
  EXPECT_EQ(RowText(2), "  hello");
  EXPECT_EQ(RowText(3), "  bigworld");
  // The word keeps its colours; the cells it left are blanks in the attribute of the moment.
  EXPECT_EQ(Attributes(3, 3, 8), "04 04 04 02 02 02 02 02");
  EXPECT_EQ(Attributes(2, 8, 5), "07 02 02 02 02");
  EXPECT_EQ(CursorOf(1), std::make_pair(3, 11));
  EXPECT_EQ(machine::Cursor().column, 10);
}

TEST_F(NarrowWindow, WordAsLongAsTheWindowWrapsAtTheCharacter) {
  // The word starts at the left edge, so moving it down would gain no room; it breaks after ten
  // letters.
  Write(1, "abcdefghijklmno");
  EXPECT_EQ(RowText(2), "  abcdefghij");
  EXPECT_EQ(RowText(3), "  klmno");
}

TEST_F(NarrowWindow, BlankAtRightEdgeWrapsPlainly) {
  // The blank after big is the tenth cell, so there is no unfinished word to move and world simply
  // starts the next row.
  Write(1, "hello big world");
  EXPECT_EQ(RowText(2), "  hello big");
  EXPECT_EQ(RowText(3), "  world");
}

TEST_F(NarrowWindow, WordOnBottomRowScrollsFirst) {
  // hello is on the bottom row when bigw reaches the edge. The window scrolls once, which drops
  // one, and the word then goes to the new bottom row; rows 1 and 5 lie outside and stay empty.
  Write(1, "one\r\ntwo\r\nhello bigworld");
  EXPECT_EQ(RowText(2), "  two");
  EXPECT_EQ(RowText(3), "  hello");
  EXPECT_EQ(RowText(4), "  bigworld");
  EXPECT_EQ(RowText(5), "");
  EXPECT_EQ(RowText(1), "");
}

TEST_F(NarrowWindow, OneRowWindowKeepsOnlyTheMovedWord) {
  int error = 99;
  // In a single row the scroll throws away hello, so the word must be kept aside and written back
  // afterwards.
  video::DefineWindow(1, 0, 2, 3, 2, 12, error);
  Write(1, "hello bigworld");
  EXPECT_EQ(RowText(2), "  bigworld");
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(3), "");
}

TEST_F(NarrowWindow, CursorClampedIntoWindow) {
  int error = 99;
  // The driver's cursor uses screen positions, so 1, 1 is outside this window and becomes its top
  // left cell, 2, 3.
  video::SetCursor(1, 1, 1, error);
  EXPECT_EQ(error, video::kOk);
  EXPECT_EQ(CursorOf(1), std::make_pair(2, 3));
  video::SetCursor(1, 25, 80, error);
  EXPECT_EQ(CursorOf(1), std::make_pair(4, 12));
  EXPECT_EQ(machine::Cursor().row, 3);
  EXPECT_EQ(machine::Cursor().column, 11);
  Write(1, "\x1b[1;1H");  // screen coordinates, clamped
  EXPECT_EQ(CursorOf(1), std::make_pair(2, 3));
  Write(1, "\x1b[3;5H");
  EXPECT_EQ(CursorOf(1), std::make_pair(3, 5));
}

TEST_F(NarrowWindow, TabNearEdgeWrapsToLeftEdge) {
  int error = 99;
  // With word wrap on, the b at the right edge could be taken for a word and moved down, which
  // would hide where the tab landed.
  video::SetWordWrap(1, 0, error);
  Write(1, "\tb");  // from the left edge exactly onto the right one
  EXPECT_EQ(RowText(2), std::string(11, ' ') + "b");
  EXPECT_EQ(CursorOf(1), std::make_pair(3, 3));
  // The a moves the cursor to column 4, and nine more would be 13, past the edge at 12, so the tab
  // goes to the start of the next row.
  Write(1, "a\t");
  EXPECT_EQ(RowText(3), "  a");
  EXPECT_EQ(CursorOf(1), std::make_pair(4, 3));
}

TEST_F(NarrowWindow, SetTabWidthChangesTheStep) {
  int error = 99;
  // The step is one more than the width: from column 4 after the a, the tab goes to column 8.
  video::SetTabWidth(1, 3, error);
  EXPECT_EQ(error, video::kOk);
  Write(1, "a\tb");
  EXPECT_EQ(RowText(2), "  a    b");  // four columns on
}

TEST_F(NarrowWindow, ClearWindowBlanksOnlyTheWindowInItsAttribute) {
  Write(1, "x\r\ny\r\nz");
  int error = 99;
  video::SetAttribute(1, 0x130, error);  // only the low byte counts
  video::ClearWindow(1, error);
  EXPECT_EQ(error, video::kOk);
  for (int row = 2; row <= 4; ++row) {
    // The twelve cells run from column 2 to 13. The first and last are outside the window and keep
    // 07, and the ten between them take 30.
    EXPECT_EQ(Attributes(row, 2, 12), "07 30 30 30 30 30 30 30 30 30 30 07") << "row " << row;
    EXPECT_EQ(RowText(row), "");
  }
  EXPECT_EQ(AttributeAt(1, 3), 0x07);
  EXPECT_EQ(AttributeAt(5, 3), 0x07);
  EXPECT_EQ(CursorOf(1), std::make_pair(2, 3));
  EXPECT_EQ(machine::Cursor().row, 1);
  EXPECT_EQ(machine::Cursor().column, 2);
}

TEST_F(NarrowWindow, FormFeedClearsAndHomes) {
  // The y on row 3 must be gone, and the z must start again at the window's top left cell.
  Write(1, "x\r\ny\fz");
  EXPECT_EQ(RowText(2), "  z");
  EXPECT_EQ(RowText(3), "");
}

TEST_F(VideoTest, RestoreWithoutSaveStaysInTheWindow) {
  DefineDoorWindows();
  // With nothing saved, the restore must still leave the cursor in window 2 and not on a row of
  // window 1.
  Write(2, "\x1b[uS");
  EXPECT_EQ(RowText(24), "S");
  EXPECT_EQ(RowText(1), "");
}

TEST_F(VideoTest, HardwareCursorFollowsEveryMove) {
  DefineDoorWindows();
  EXPECT_EQ(machine::Cursor().row, 23);  // the last window defined homes it
  Write(1, "abc\r\nde");
  EXPECT_EQ(machine::Cursor().row, 1);
  EXPECT_EQ(machine::Cursor().column, 2);
  int error = 99;
  video::SetCursor(1, 10, 20, error);
  EXPECT_EQ(machine::Cursor().row, 9);
  EXPECT_EQ(machine::Cursor().column, 19);
  EXPECT_EQ(RowText(10), "");
}

TEST_F(VideoTest, EmptyTextDoesNothing) {
  DefineDoorWindows();
  Write(1, "ab");
  int error = 99;
  // This leaves the hardware cursor in window 2. A write to window 1 would pull it over, so its
  // staying on row 24 shows that the empty one did nothing.
  video::SetCursor(2, 25, 7, error);
  Write(1, "");
  EXPECT_EQ(machine::Cursor().row, 24);
  EXPECT_EQ(CursorOf(1), std::make_pair(1, 3));
}

TEST_F(VideoTest, LowControlCodesAreShownAsCharacters) {
  DefineDoorWindows();
  // These codes have no action of their own, unlike BEL, backspace or tab, so each takes a cell
  // and the cursor ends in column 4.
  Write(1, std::string("\x01\x06\x0b", 3));
  EXPECT_EQ(RowText(1), std::string("\x01\x06\x0b", 3));
  EXPECT_EQ(CursorOf(1), std::make_pair(1, 4));
}

}  // namespace
