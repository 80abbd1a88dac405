/*
 * Types terminal byte sequences into a pseudo-terminal and checks the 16-bit PC keys that the
 * console makes of them. Each key carries the scan code in its high byte and the character in its
 * low byte, so a plain "a" is 0x1E61 while Alt-X, which has no character, is 0x2D00. The cases
 * cover escape sequences, UTF-8 input and several keys arriving together, and the last test calls
 * the two mapping functions directly without a terminal.
 */
#include "platform/host/console/console_keys.h"

#include <string>

#include "platform/host/console/console.h"
#include "tests/fixtures/pty_console.h"

namespace {

using host_testing::PtyConsoleTest;

class ConsoleKeysTest : public PtyConsoleTest {};

TEST_F(ConsoleKeysTest, TerminalSequencesBecomePcKeys) {
  OpenOnPty();
  // Characters beyond ASCII have no scan code: the UTF-8 bytes C3 A9 become 0x0082, a zero high
  // byte over the code page 437 byte for e acute.
  struct Case {
    const char* name;
    std::string typed;
    std::uint16_t key;
  } cases[] = {
      {"F1", "\x1bOP", 0x3B00},
      {"F3", "\x1bOR", 0x3D00},
      {"F10", "\x1b[21~", 0x4400},
      {"Alt-X", "\x1bx", 0x2D00},
      {"Alt-N", "\x1bn", 0x3100},
      {"Alt-Shift-X", "\x1bX", 0x2D00},
      {"Alt-1",
       "\x1b"
       "1",
       0x7800},
      {"Enter", "\r", 0x1C0D},
      {"DEL", "\x7f", 0x0E08},
      {"^H", "\x08", 0x0E08},
      {"lone ESC", "\x1b", 0x011B},
      {"a", "a", 0x1E61},
      {"A", "A", 0x1E41},
      {"Ctrl-C", "\x03", 0x2E03},
      {"space", " ", 0x3920},
      {"Up", "\x1bOA", 0x4800},
      {"Down", "\x1bOB", 0x5000},
      {"Left", "\x1bOD", 0x4B00},
      {"Right", "\x1bOC", 0x4D00},
      {"Home", "\x1bOH", 0x4700},
      {"End", "\x1bOF", 0x4F00},
      {"PgUp", "\x1b[5~", 0x4900},
      {"PgDn", "\x1b[6~", 0x5100},
      {"Ins", "\x1b[2~", 0x5200},
      {"Del", "\x1b[3~", 0x5300},
      {"Tab", "\t", 0x0F09},
      {"e acute", "\xc3\xa9", 0x0082},
      {"box line", "\xe2\x94\x80", 0x00C4},
  };
  // Keys are taken after each case, so a lone ESC is judged by itself and cannot join the bytes of
  // the next case.
  for (const Case& c : cases) {
    Type(c.typed);
    EXPECT_EQ(TakeKeys(), std::vector<std::uint16_t>{c.key}) << c.name;
  }
}

TEST_F(ConsoleKeysTest, SeveralKeysInOneReadKeepTheirOrder) {
  OpenOnPty();
  // Splits into a, b, ESC x (Alt-X), ESC O R (F3) and Enter.
  Type("ab\x1bx\x1bOR\r");
  EXPECT_EQ(TakeKeys(), (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x2D00, 0x3D00, 0x1C0D}));
}

TEST_F(ConsoleKeysTest, CharactersWithoutAGlyphAreDropped) {
  OpenOnPty();
  Type("\xe4\xb8\x80z");  // a CJK ideograph, then z
  EXPECT_EQ(TakeKeys(), std::vector<std::uint16_t>{0x2C7A});
}

TEST_F(ConsoleKeysTest, EscapeBeforeAnotherEscapeStaysEscape) {
  OpenOnPty();
  Type("\x1b\x1b");
  EXPECT_EQ(TakeKeys(), (std::vector<std::uint16_t>{0x011B, 0x011B}));
}

TEST(PcKeys, ControlAndAltKeysFollowTheScanCodeTable) {
  EXPECT_EQ(host::PcKeyOfCharacter(1), 0x1E01);   // Ctrl-A
  EXPECT_EQ(host::PcKeyOfCharacter(26), 0x2C1A);  // Ctrl-Z
  EXPECT_EQ(host::PcKeyOfCharacter('?'), 0x353F);
  EXPECT_EQ(host::PcKeyOfCharacter('~'), 0x297E);
  EXPECT_EQ(host::PcAltKey(U'q'), 0x1000);
  EXPECT_EQ(host::PcAltKey(U'm'), 0x3200);
  // The digit row's Alt codes run on from Alt-1 at 0x78, so Alt-0, the tenth, is 0x81.
  EXPECT_EQ(host::PcAltKey(U'0'), 0x8100);
  EXPECT_EQ(host::PcAltKey(U'['), std::nullopt);
}

}  // namespace
