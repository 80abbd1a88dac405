#include "platform/machine/bios.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/bios_data_area.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/machine/speaker.h"
#include "tests/fixtures/video_cells.h"

namespace machine {
namespace {

using testing_support::Cell;

class BiosVideoTest : public ::testing::Test {
 protected:
  void SetUp() override { PowerOn(); }

  // The high byte of ax is the function and the low byte its argument: 0601 scrolls up by one
  // line. For a scroll, the high byte of bx is the fill attribute, and cx and dx hold the top left
  // and bottom right corners as row and column.
  static Regs Video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
    Regs regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    Int(kIntVideo, regs);
    return regs;
  }

  // 0-based row and column on page 0.
  static void Put(int row, int column, char character, std::uint8_t attribute) {
    const auto offset = static_cast<std::uint16_t>(2 * (row * 80 + column));
    Poke(kColourSegment, offset, static_cast<std::uint8_t>(character));
    Poke(kColourSegment, static_cast<std::uint16_t>(offset + 1), attribute);
  }
  // Row text of columns 0..9.
  static std::string Row(int row) {
    std::string text;
    for (int column = 0; column < 10; ++column) text += static_cast<char>(Cell(row, column) & 0xFF);
    return text;
  }
  static void Label(int row, const char* text) {
    for (int column = 0; text[column]; ++column) Put(row, column, text[column], 0x07);
  }
};

TEST_F(BiosVideoTest, SetCursorStoresPositionPerPage) {
  // The position is row then column: 0C22 is row 12, column 34.
  Video(0x0200, 0x0000, 0, 0x0C22);
  EXPECT_EQ(PeekWord(kBiosSegment, kBdaCursorPositions), 0x0C22);
  EXPECT_EQ(Cursor().row, 12);
  EXPECT_EQ(Cursor().column, 0x22);
  // The page is in the high byte of bx. Each page has a word of its own, so page 2 is 4 bytes in.
  Video(0x0200, 0x0200, 0, 0x0305);
  EXPECT_EQ(PeekWord(kBiosSegment, kBdaCursorPositions + 4), 0x0305);
  EXPECT_EQ(Cursor().row, 12);  // page 0 is the one on show
  EXPECT_EQ(Video(0x0300, 0x0200).dx, 0x0305);
}

TEST_F(BiosVideoTest, CursorShapeBitFiveHidesIt) {
  Video(0x0100, 0, 0x2000);
  EXPECT_FALSE(Cursor().visible);
  EXPECT_EQ(PeekWord(kBiosSegment, kBdaCursorShape), 0x2000);
  Video(0x0100, 0, 0x0607);
  EXPECT_TRUE(Cursor().visible);
}

TEST_F(BiosVideoTest, ScrollWithZeroLinesClearsOnlyTheRectangle) {
  for (int row = 0; row < 5; ++row) Label(row, "abcdefghij");
  Video(0x0600, 0x1E00, 0x0102, 0x0306);  // rows 1-3, columns 2-6
  EXPECT_EQ(Row(0), "abcdefghij");
  // Both corners belong to the rectangle: columns 2 to 6 turn into five blanks, while columns 1
  // and 7 keep letter and attribute.
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(Row(row), "ab     hij") << row;
    EXPECT_EQ(Cell(row, 1), 0x0700 | 'b');
    EXPECT_EQ(Cell(row, 2), 0x1E00 | ' ');
    EXPECT_EQ(Cell(row, 6), 0x1E00 | ' ');
    EXPECT_EQ(Cell(row, 7), 0x0700 | 'h');
  }
  EXPECT_EQ(Row(4), "abcdefghij");
}

TEST_F(BiosVideoTest, ScrollOneLineMovesCellsWithTheirAttributes) {
  Label(0, "0000000000");
  Label(1, "1111111111");
  Label(2, "2222222222");
  Put(2, 3, 'X', 0x4F);
  Label(3, "3333333333");
  Video(0x0601, 0x1700, 0x0101, 0x0308);  // rows 1-3, columns 1-8
  EXPECT_EQ(Row(0), "0000000000");
  // Columns 1 to 8 come from row 2 with its X; columns 0 and 9 lie outside and keep their 1.
  EXPECT_EQ(Row(1), "122X222221");
  EXPECT_EQ(Cell(1, 3), 0x4F00 | 'X');
  EXPECT_EQ(Row(2), "2333333332");
  EXPECT_EQ(Row(3), "3        3");
  EXPECT_EQ(Cell(3, 1), 0x1700 | ' ');
  EXPECT_EQ(Cell(3, 0), 0x0700 | '3');
}

TEST_F(BiosVideoTest, ScrollBeyondHeightClears) {
  Label(2, "2222222222");
  // Nine lines are asked of a rectangle two rows high, which must blank it.
  Video(0x0609, 0x0700, 0x0200, 0x0309);
  EXPECT_EQ(Row(2), "          ");
}

TEST_F(BiosVideoTest, ScrollClampsToTheScreen) {
  Label(24, "lastrow!!!");
  // The corner FFFF means row 255, column 255 and has to be cut to 24 and 79, or the fill would
  // leave the page.
  Video(0x0600, 0x7000, 0x1800, 0xFFFF);
  EXPECT_EQ(Cell(24, 0), 0x7000 | ' ');
  EXPECT_EQ(Cell(24, 79), 0x7000 | ' ');
}

TEST_F(BiosVideoTest, TeletypeBellBeepsWithoutMovingTheCursor) {
  Video(0x0200, 0, 0, 0x0304);
  Video(0x0E07);
  EXPECT_EQ(SpeakerBeeps(), 1u);
  EXPECT_EQ(Cursor().row, 3);
  EXPECT_EQ(Cursor().column, 4);
  // The bell is not drawn either: the cell under the cursor is still blank.
  EXPECT_EQ(Cell(3, 4), 0x0700 | ' ');
}

TEST_F(BiosVideoTest, TeletypeWritesAndAdvances) {
  // Row 1, column 79 is the end of a line, so the letter lands there and the cursor wraps to the
  // next row.
  Video(0x0200, 0, 0, 0x014F);
  Video(0x0E41);
  EXPECT_EQ(Cell(1, 79) & 0xFF, 'A');
  EXPECT_EQ(Cursor().row, 2);
  EXPECT_EQ(Cursor().column, 0);
}

TEST_F(BiosVideoTest, EgaInformationAnswersOnlyOnAnEga) {
  // An EGA replaces the 10 in bl with its own answer; finding 10 unchanged is how a program learns
  // that there is none.
  EXPECT_NE(Video(0x1200, 0x0010).bl(), 0x10);
  PowerOn({.ega = false});
  EXPECT_EQ(Video(0x1200, 0x0010).bl(), 0x10);
}

TEST_F(BiosVideoTest, MonochromeScrollsItsOwnMemory) {
  PowerOn({.monochrome = true});
  Poke(kMonoSegment, 0, 'M');
  // Equal corners make a rectangle of one cell.
  Video(0x0600, 0x0F00, 0x0000, 0x0000);
  EXPECT_EQ(PeekWord(kMonoSegment, 0), 0x0F00 | ' ');
}

}  // namespace
}  // namespace machine
