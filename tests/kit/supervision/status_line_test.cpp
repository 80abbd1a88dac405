#include "kit/supervision/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/state/door_settings.h"
#include "kit/state/output_state.h"
#include "kit/state/status_settings.h"
#include "kit/terminal/output.h"
#include "platform/machine/bios.h"
#include "platform/machine/text_colours.h"
#include "tests/fixtures/supervision_test.h"

namespace {

using kit::Caller;

constexpr int kGrey = 0x70;   // black on light grey
constexpr int kNode = 0x4E;   // yellow on red
constexpr int kBlink = 0x87;  // blinking light grey on black

class StatusLineTest : public supervision_test::SupervisionTest {
 protected:
  void SetUp() override {
    SupervisionTest::SetUp();
    kit::Status.ProgramName = "Quorvane BBS Quips";
    kit::Status.ProgramVersion = "1.00";
    Caller.PortSpeed = 1;
    Caller.DoorStartTime = "09:58";
    Caller.MinutesLeft = 42;
    Caller.GraphicsMode = 1;
  }

  // Columns first..last of a row all in one attribute.
  static void ExpectAttr(int row, int first, int last, int attribute) {
    for (int column = first; column <= last; ++column) {
      EXPECT_EQ(Attr(row, column), attribute) << "row " << row << " column " << column;
    }
  }
};

TEST_F(StatusLineTest, LocalCallerCellByCell) {
  // Column 80 is never written: what stood there stays.
  machine::Poke(machine::VideoMemorySegment(), CellOffset(24, 80), '#');
  machine::Poke(machine::VideoMemorySegment(), CellOffset(25, 80), '#');
  kit::DrawStatusLine();

  const std::string row24 = std::string("   (Local) PAT SYSOP") + std::string(19, ' ') + "()" +
                            std::string(4, ' ') + "(GR)" + std::string(12, ' ') + "Timeleft :  42" +
                            std::string(4, ' ') + "#";
  EXPECT_EQ(Text(24), row24);
  ExpectAttr(24, 1, 79, kGrey);

  const std::string row25 = " Thornquiver 4.0C" + std::string(12, ' ') + "Quorvane BBS Quips 1.00" +
                            std::string(15, ' ') + "09:58 10:00" + std::string(1, ' ') + "#";
  EXPECT_EQ(Text(25), row25);
  ExpectAttr(25, 1, 17, 0x71);  // the kit's name in blue
  ExpectAttr(25, 18, 79, kGrey);
}

TEST_F(StatusLineTest, NetworkNodeInYellowOnRed) {
  kit::Settings.NetworkMode = 1;
  Caller.NodeNumber = 3;
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 1, 2), "3 ");
  ExpectAttr(24, 1, 2, kNode);
  ExpectAttr(24, 3, 4, kGrey);

  Caller.NodeNumber = 12;
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 1, 2), "12");

  kit::Settings.NetworkMode = 0;  // a multi-node board without network mode shows no node
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 1, 2), "  ");
  ExpectAttr(24, 1, 2, kGrey);
}

TEST_F(StatusLineTest, SpeedFlagsAndGraphics) {
  Caller.PortSpeed = 38400;
  Caller.PrinterOn = -1;
  Caller.PageBellOn = -1;
  Caller.CallerAlarmOn = -1;
  Caller.GraphicsMode = 2;
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 3, 21), " (38400) PAT SYSOP ");
  EXPECT_EQ(Text(24, 40, 50), "(PBA) (AVT)");

  Caller.PageBellOn = 0;
  Caller.GraphicsMode = 0;
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 40, 50), "(PA)  (NGR)");

  Caller.GraphicsMode = 7;  // no such mode: empty parentheses
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 46, 49), "()  ");
}

TEST_F(StatusLineTest, MinutesLeft) {
  Caller.MinutesLeft = -1;
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 62, 75), "Timeleft : -1 ");
  Caller.MinutesLeft = 0;
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 62, 75), "Timeleft :  0 ");
}

TEST_F(StatusLineTest, ExitAndNextFlagsBlink) {
  Caller.ExitToDos = -1;
  Caller.SysopNext = -1;
  kit::DrawStatusLine();
  EXPECT_EQ(Text(25, 68, 79), "09:58XN10:00");
  ExpectAttr(25, 73, 74, kBlink);
  ExpectAttr(25, 75, 79, kGrey);

  Caller.ExitToDos = 0;
  kit::DrawStatusLine();
  EXPECT_EQ(Text(25, 68, 79), "09:58N10:00 ");
  ExpectAttr(25, 73, 73, kBlink);
  ExpectAttr(25, 74, 79, kGrey);
}

TEST_F(StatusLineTest, LongUserNamePushesTheFlags) {
  Caller.UserName = std::string(40, 'W');
  kit::DrawStatusLine();
  // " (Local) " from column 3 and forty letters end at column 51; the groups follow directly.
  EXPECT_EQ(Text(24, 52, 57), "()(GR)");
  EXPECT_EQ(Text(24, 62, 75), "Timeleft :  42");
}

TEST_F(StatusLineTest, WindowOneKeepsItsCursorAndColours) {
  kit::LocalSetColour(machine::kYellow, machine::kBlue);
  kit::LocalWrite("abc", 0);
  const auto shape_before = machine::Cursor();
  kit::DrawStatusLine();
  EXPECT_EQ(kit::Output.CurrentWindow, 1);
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 4);
  EXPECT_TRUE(machine::Cursor().visible);
  EXPECT_EQ(machine::Cursor().row, shape_before.row);
  EXPECT_EQ(machine::Cursor().column, shape_before.column);
  kit::LocalWrite("d", 0);
  EXPECT_EQ(Attr(1, 4), 0x1E);
}

// The rows are drawn before every text; a drawing that would change nothing is left out, so
// what they show must still follow every field, the clock and anything written over them.
TEST_F(StatusLineTest, UnchangedRowsStayRightAfterEachChange) {
  kit::DrawStatusLine();
  EXPECT_EQ(Text(25, 68, 79), "09:58 10:00 ");
  clock_.Set(10, 0, 59);
  kit::DrawStatusLine();
  EXPECT_EQ(Text(25, 68, 79), "09:58 10:00 ");
  clock_.Set(10, 1, 0);
  kit::DrawStatusLine();
  EXPECT_EQ(Text(25, 68, 79), "09:58 10:01 ");

  Caller.PrinterOn = -1;
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 40, 42), "(P)");

  machine::Poke(machine::VideoMemorySegment(), CellOffset(24, 41), 'Z');
  machine::Poke(machine::VideoMemorySegment(), CellOffset(25, 5) + 1, 0x1F);
  kit::DrawStatusLine();
  EXPECT_EQ(Text(24, 40, 42), "(P)");
  ExpectAttr(25, 1, 17, 0x71);

  // Window 1 gets its cursor back whether or not anything was drawn.
  kit::LocalSetCursor(5, 7);
  kit::DrawStatusLine();
  kit::DrawStatusLine();
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 7);
  EXPECT_EQ(machine::Cursor().row, 4);
  EXPECT_EQ(machine::Cursor().column, 6);
}

}  // namespace
