/*
 * Puts characters and attributes into the machine's video memory, refreshes the console and checks
 * what a terminal emulator on the other end of the pseudo-terminal then shows. Most tests follow
 * the same order: open, write cells, refresh, then drain, because the emulator's cells are
 * examined only after the drain has collected the output. Others look at the drained bytes
 * themselves, to see how much an update sends, how often the bell rings and what closing the
 * console emits.
 */
#include <string>

#include "platform/host/base/cp437.h"
#include "platform/host/console/console.h"
#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "tests/fixtures/pty_console.h"

namespace {

using host_testing::PtyConsoleTest;

class ConsoleScreenTest : public PtyConsoleTest {
 protected:
  void Text(int row, int column, const std::string& text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i)
      PutCell(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attribute);
  }
  // An untouched cell of the emulator holds no character; it shows as a blank.
  std::uint32_t Shown(int row, int column) {
    const std::uint32_t c = Cell(row, column).chars[0];
    return c ? c : U' ';
  }
  // Moves the cursor as a DOS program would, through BIOS interrupt 10h function 02h, with the
  // page in BH, the row in DH and the column in DL.
  void SetCursor(int row, int column) {
    machine::Regs regs;
    regs.set_ah(0x02);
    regs.set_bh(0);
    regs.set_dh(static_cast<std::uint8_t>(row));
    regs.set_dl(static_cast<std::uint8_t>(column));
    machine::Int(0x10, regs);
  }
};

TEST_F(ConsoleScreenTest, ShowsEveryCodePageGlyph) {
  OpenOnPty();
  // Lays the 256 codes out as four rows of 64, so byte 0xC9 (201) lands in row 3, column 9.
  for (int i = 0; i < 256; ++i) PutCell(i / 64, i % 64, static_cast<std::uint8_t>(i), 0x07);
  host::RefreshConsole();
  Drain();

  struct Known {
    int byte;
    char32_t shown;
  };
  // These glyphs are spelled out by hand because the loop below takes its expectations from
  // Cp437ToUnicode, and a wrong entry there would otherwise agree with itself.
  for (const Known k : {Known{0, U' '},
                        {1, U'\u263A'},
                        {3, U'\u2665'},
                        {0x10, U'\u25BA'},
                        {'A', U'A'},
                        {127, U'\u2302'},
                        {0x80, U'\u00C7'},
                        {0xB0, U'\u2591'},
                        {0xBA, U'\u2551'},
                        {0xC4, U'\u2500'},
                        {0xC9, U'\u2554'},
                        {0xDB, U'\u2588'},
                        {0xDC, U'\u2584'},
                        {0xE1, U'\u00DF'},
                        {0xFE, U'\u25A0'},
                        {0xFF, U'\u00A0'}}) {
    EXPECT_EQ(Shown(k.byte / 64, k.byte % 64), static_cast<uint32_t>(k.shown)) << k.byte;
  }
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(Shown(i / 64, i % 64),
              static_cast<uint32_t>(host::Cp437ToUnicode(static_cast<std::uint8_t>(i))))
        << i;
    // A glyph that took two columns would shift the rest of its row.
    EXPECT_EQ(Cell(i / 64, i % 64).width, 1) << i;
  }
}

TEST_F(ConsoleScreenTest, ShowsThePcColoursAndBlink) {
  OpenOnPty();
  // The low four bits of an attribute are the foreground, bits 4 to 6 the background and bit 7 the
  // blink. PC colours count blue as 1 and red as 4, terminals the other way round, so those two
  // bits swap: 0x1E has foreground 14 (bright, red and green), which becomes 11, and background 1
  // (blue), which becomes 4.
  struct Case {
    std::uint8_t attribute;
    int foreground;  // the terminal's colour index (red first, bright ones 8-15)
    int background;
    bool blink;
  } cases[] = {
      {0x07, 7, 0, false}, {0x1E, 11, 4, false}, {0x4F, 15, 1, false},
      {0x0C, 9, 0, false}, {0x8A, 10, 0, true},  {0x71, 4, 7, false},
      {0x23, 6, 2, false}, {0x66, 3, 3, false},  {0xF9, 12, 7, true},
  };
  int column = 0;
  for (const Case& c : cases) PutCell(5, column++, 'X', c.attribute);
  host::RefreshConsole();
  Drain();
  column = 0;
  for (const Case& c : cases) {
    const VTermScreenCell cell = Cell(5, column++);
    SCOPED_TRACE(testing::Message() << "attribute " << int(c.attribute));
    // The colour is a union, so the index may be read only once the colour is known to be an
    // indexed one.
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg));
    EXPECT_EQ(cell.fg.indexed.idx, c.foreground);
    EXPECT_EQ(cell.bg.indexed.idx, c.background);
    EXPECT_EQ(cell.attrs.blink != 0, c.blink);
  }
}

TEST_F(ConsoleScreenTest, EightColourTerminalShowsBrightAsBold) {
  // Must be set before the console opens, since the terminal type decides how many colours it can
  // use. With eight, the bright bit has to travel as bold: 0x0C becomes red (1) plus bold, where
  // 0x04 is red alone.
  setenv("TERM", "xterm", 1);
  OpenOnPty();
  PutCell(1, 0, 'R', 0x0C);  // light red
  PutCell(1, 1, 'r', 0x04);  // red
  PutCell(1, 2, 'W', 0x1F);  // white on blue
  host::RefreshConsole();
  Drain();
  EXPECT_TRUE(Cell(1, 0).attrs.bold);
  EXPECT_EQ(Cell(1, 0).fg.indexed.idx, 1);
  EXPECT_FALSE(Cell(1, 1).attrs.bold);
  EXPECT_EQ(Cell(1, 1).fg.indexed.idx, 1);
  EXPECT_TRUE(Cell(1, 2).attrs.bold);
  EXPECT_EQ(Cell(1, 2).fg.indexed.idx, 7);
  EXPECT_EQ(Cell(1, 2).bg.indexed.idx, 4);
}

// On a monochrome adapter the attribute selects a style, not colours: 0x0F is bright, 0x70
// reverse, 0x01 underlined, 0x00 invisible, and bit 7 still blinks.
TEST_F(ConsoleScreenTest, MonochromeAdapterShowsAttributesAsAnMdaDoes) {
  OpenOnPty(/*monochrome=*/true);
  PutCell(0, 0, 'N', 0x07);
  PutCell(0, 1, 'B', 0x0F);
  PutCell(0, 2, 'R', 0x70);
  PutCell(0, 3, 'U', 0x01);
  PutCell(0, 4, 'H', 0x00);
  PutCell(0, 5, 'K', 0x87);
  host::RefreshConsole();
  Drain();
  EXPECT_EQ(Cell(0, 0).chars[0], 'N');
  EXPECT_FALSE(Cell(0, 0).attrs.bold || Cell(0, 0).attrs.reverse || Cell(0, 0).attrs.underline);
  EXPECT_TRUE(Cell(0, 1).attrs.bold);
  EXPECT_TRUE(Cell(0, 2).attrs.reverse);
  EXPECT_TRUE(Cell(0, 3).attrs.underline);
  EXPECT_FALSE(Cell(0, 3).attrs.reverse);
  // The H is in video memory, but attribute 0x00 hides it, so a blank is sent in its place.
  EXPECT_EQ(Cell(0, 4).chars[0], ' ');
  EXPECT_TRUE(Cell(0, 5).attrs.blink);
}

TEST_F(ConsoleScreenTest, ShowsTheHardwareCursor) {
  OpenOnPty();
  SetCursor(12, 40);
  host::RefreshConsole();
  Drain();
  EXPECT_EQ(CursorPosition().row, 12);
  EXPECT_EQ(CursorPosition().col, 40);
  EXPECT_TRUE(cursor_visible_);

  machine::Regs regs;
  regs.set_ah(0x01);
  // Bit 5 of the start scan line turns the cursor off in BIOS function 01h.
  regs.set_ch(0x20);  // cursor off
  machine::Int(0x10, regs);
  host::RefreshConsole();
  Drain();
  EXPECT_FALSE(cursor_visible_);
}

TEST_F(ConsoleScreenTest, SendsOnlyWhatChanged) {
  OpenOnPty();
  Text(3, 10, "UNCHANGED TEXT", 0x1F);
  Text(20, 0, "MORE UNCHANGED", 0x0E);
  host::RefreshConsole();
  // This drain also empties the output, so the next one holds only what the second refresh sent.
  ASSERT_NE(Drain().find("UNCHANGED TEXT"), std::string::npos);

  host::RefreshConsole();
  EXPECT_EQ(Drain(), "");

  // Column 12 is the third letter of the text that starts at column 10, so the Z replaces the C of
  // UNCHANGED and the N at column 11 must survive.
  PutCell(3, 12, 'Z', 0x1F);
  host::RefreshConsole();
  const std::string second = Drain();
  EXPECT_NE(second.find('Z'), std::string::npos);
  EXPECT_EQ(second.find("UNCHANGED"), std::string::npos);
  EXPECT_EQ(second.find("MORE"), std::string::npos);
  // The library ends each update by resetting attributes: a few bytes more than the cell.
  EXPECT_LT(second.size(), 64u) << testing::PrintToString(second);
  EXPECT_EQ(Cell(3, 12).chars[0], 'Z');
  EXPECT_EQ(Cell(3, 11).chars[0], 'N');
}

// What video memory got last (a farewell, say) is drawn before the console gives the
// terminal back.
TEST_F(ConsoleScreenTest, DrawsTheFinalFrameBeforeItCloses) {
  OpenOnPty();
  Text(5, 0, "FAREWELL", 0x0D);
  // No refresh comes before this, so the text can reach the terminal only if closing draws it.
  host::CloseConsole();
  const std::string bytes = Drain();
  const std::size_t drawn = bytes.find("FAREWELL");
  ASSERT_NE(drawn, std::string::npos) << testing::PrintToString(bytes);
  EXPECT_LT(drawn, bytes.find("\x1b[?1049l")) << testing::PrintToString(bytes);
}

int Bells(const std::string& bytes) {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
}

// Sounds the speaker twice through port 61h: bits 0 and 1 switch on the timer gate and the speaker
// data, and writing the old value back silences it.
void TwoToneBeep() {
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t before = machine::In(0x61);
    machine::Out(0x61, before | 0x03);
    machine::Out(0x61, before);
  }
}

TEST_F(ConsoleScreenTest, TwoToneBeepIsOneBell) {
  OpenOnPty();
  TwoToneBeep();
  // Two tones in quick succession count as one beep; a bell for each would ring twice.
  EXPECT_EQ(Bells(Drain()), 1);
}

TEST_F(ConsoleScreenTest, BellOffSoundsNothing) {
  OpenOnPty(false, /*bell=*/false);
  TwoToneBeep();
  EXPECT_EQ(Bells(Drain()), 0);
}

TEST_F(ConsoleScreenTest, CloseRestoresTheTerminalOnce) {
  OpenOnPty();
  host::CloseConsole();
  const std::string bytes = Drain();
  EXPECT_NE(bytes.find("\x1b[?1049l"), std::string::npos);
  EXPECT_TRUE(host::ConsoleHeadless());
  // Closing again must send nothing, or a second restore would disturb a terminal that already
  // belongs to someone else.
  host::CloseConsole();
  EXPECT_EQ(Drain(), "");
}

}  // namespace
