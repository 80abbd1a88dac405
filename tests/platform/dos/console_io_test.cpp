/*
 * Checks console output by reading character cells and the cursor back from the emulated machine,
 * and line input by pushing keys into its BIOS buffer. A cell holds the attribute in its high byte
 * and the character in its low byte; rows and columns count from 0. Input longer than the buffer
 * is fed from the idle hook while the read waits.
 */
#include "platform/dos/console_io.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/bios.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/machine/text_colours.h"
#include "tests/fixtures/dos_fixture.h"
#include "tests/fixtures/video_cells.h"

namespace {

using testing_support::Cell;

class ConsoleIoTest : public dos_testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::ConsoleColour(machine::kLightGrey, machine::kBlack);
  }
  void TearDown() override {
    // The hook is global, so it is removed before another test can run with it.
    dos::SetIdleWait(nullptr);
    DosTest::TearDown();
  }
  static std::string Row(int row, int columns = 80) {
    std::string text;
    for (int column = 0; column < columns; ++column)
      text += static_cast<char>(Cell(row, column) & 0xFF);
    return text;
  }
  static void Type(const std::string& keys) {
    // The cast keeps characters above 127 from being sign-extended into the scan code byte.
    for (const char c : keys) machine::PushKey(static_cast<std::uint8_t>(c));
  }
};

TEST_F(ConsoleIoTest, ClearFillsTheScreenInTheColourAndHomesTheCursor) {
  dos::ConsoleWrite("\r\n\r\nsomething");
  dos::ConsoleColour(machine::kYellow, machine::kBlue);
  dos::ConsoleClear();
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) ASSERT_EQ(Cell(row, column), 0x1E20);
  EXPECT_EQ(machine::Cursor().row, 0);
  EXPECT_EQ(machine::Cursor().column, 0);
}

TEST_F(ConsoleIoTest, WriteActsOnLineEndsAndBackspaceInTheColour) {
  dos::ConsoleColour(machine::kBlinking + machine::kYellow,
                     machine::kBlue);  // blinking yellow on blue
  dos::ConsoleWrite("Name? ab\bc\r\nX");
  EXPECT_EQ(Row(0, 8), "Name? ac");
  // Blinking sets bit 7: 0x80 + 0x10 for blue + 0x0E for yellow gives 0x9E.
  EXPECT_EQ(Cell(0, 0), 0x9E00 | 'N');
  EXPECT_EQ(Row(1, 2), "X ");
  EXPECT_EQ(Cell(1, 1), 0x0720);  // untouched
  EXPECT_EQ(machine::Cursor().row, 1);
  EXPECT_EQ(machine::Cursor().column, 1);
}

TEST_F(ConsoleIoTest, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  dos::ConsoleWrite("top");
  dos::ConsoleWrite("\r\n" + std::string(23, '\n'));  // to the last row
  // The y wraps past the bottom row, and that one scroll lifts the x row to 23.
  dos::ConsoleWrite(std::string(80, 'x') + "y");
  EXPECT_EQ(Row(23), std::string(80, 'x'));
  EXPECT_EQ(Row(24, 2), "y ");
  EXPECT_EQ(Row(0, 3), "   ");  // "top" went off the screen
  EXPECT_EQ(machine::Cursor().row, 24);
  EXPECT_EQ(machine::Cursor().column, 1);
}

TEST_F(ConsoleIoTest, ReadLineEchoesEditsAndEndsAtEnter) {
  dos::ConsoleWrite("? ");
  // All 14 keys of this test fit the buffer at once. The text goes abc, a, ad, a, then empty; the
  // spare Backspace must not eat into the "? " prompt.
  Type("abc\b\bd");
  machine::PushKey(0x3B00);  // F1 means nothing here
  machine::PushKey(0x0E08);  // Backspace
  Type("\b\bok\x1b\r");      // more Backspace than text; ESC is ignored
  EXPECT_EQ(dos::ConsoleReadLine(), "ok");
  EXPECT_EQ(Row(0, 5), "? ok ");
  EXPECT_EQ(machine::Cursor().row, 1);
  EXPECT_EQ(machine::Cursor().column, 0);
}

std::string script;
void FeedKeysWhileIdle(double) {
  // The line is typed a few keys at a time, as the BIOS buffer holds only 15.
  for (int i = 0; i < 10 && !script.empty(); ++i) {
    machine::PushKey(static_cast<std::uint8_t>(script[0]));
    script.erase(0, 1);
  }
}

// The last 45 of the 300 characters are dropped, yet Enter must still end the line.
TEST_F(ConsoleIoTest, ReadLineWaitsInIdleAndStopsAt255Characters) {
  script = std::string(300, 'q') + "\r";
  dos::SetIdleWait(FeedKeysWhileIdle);
  EXPECT_EQ(dos::ConsoleReadLine(), std::string(255, 'q'));
}

}  // namespace
