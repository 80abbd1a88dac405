/*
 * Exercises the small DOS helpers: text attributes, the SHARE check and retry settings, file
 * search, the weekday, byte-string operations and the DESQview queries. The tests that need DOS
 * run on the fixture's simulated machine, and some put their own handler on an interrupt vector to
 * count calls or to give a chosen answer. Those handlers keep their counts and answers in globals,
 * so a test sets the ones it relies on before it calls the helper.
 */
#include "support/dos/dos_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/services.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "tests/fixtures/dos_fixture.h"

namespace {

// The multitasker's cached answer goes with each power-on.
using DosHelpersTest = dos_testing::DosTest;

TEST(TextAttribute, ForegroundAboveFifteenAndBackgroundAboveSevenBlink) {
  struct Case {
    int foreground, background, attribute;
  };
  // Blink adds 128, the background counts 16 times and the foreground is added: 30 on 1 is 128 +
  // 16 + 14 = 158. Background 8 leaves just its blink, so 7 on 8 is 128 + 0 + 7 = 135.
  const Case cases[] = {{14, 1, 30}, {30, 1, 158}, {7, 8, 135},
                        {0, 0, 0},   {31, 7, 255}, {16, 0, 128}};
  for (const Case& c : cases) {
    EXPECT_EQ(dos_helpers::TextAttribute(c.foreground, c.background), c.attribute)
        << c.foreground << "," << c.background;
    int attribute = -1;
    dos_helpers::TextAttributeTo(c.foreground, c.background, attribute);
    EXPECT_EQ(attribute, c.attribute);
  }
}

int multiplex_calls = 0;
machine::FarPtr saved_multiplex;
// Counts the call, then passes the same registers to the saved handler, so the caller still gets
// that handler's answer.
void CountMultiplex(machine::Regs& regs) {
  ++multiplex_calls;
  machine::CallFar(saved_multiplex, regs);
}

TEST_F(DosHelpersTest, ShareInstalledAsksTheMultiplexOnlyFromDosThree) {
  struct Case {
    std::uint8_t major;
    bool installed;
    int result, multiplex_calls;
  };
  const Case cases[] = {{2, true, 0, 0}, {3, false, 0, 1}, {3, true, -1, 1}, {6, true, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major);
    options_.major_version = c.major;
    options_.share_installed = c.installed;
    dos::InstallDos(options_);
    // Must be read before the counter goes in: with CountMultiplex itself saved here, its chained
    // call would never end.
    saved_multiplex = machine::GetVector(0x2F);
    machine::SetVector(0x2F, machine::RegisterHandler(CountMultiplex));
    multiplex_calls = 0;
    // 99 is not an expected result, so a helper that leaves the variable alone fails the test.
    int result = 99;
    dos_helpers::ShareInstalled(result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(multiplex_calls, c.multiplex_calls);
  }
}

TEST_F(DosHelpersTest, SetShareRetryReachesDos) {
  dos_helpers::SetShareRetry(5, 2);
  EXPECT_EQ(dos::CurrentShareRetry().retries, 5);
  EXPECT_EQ(dos::CurrentShareRetry().delay, 2);
}

TEST_F(DosHelpersTest, DosFindFirstHandsBackDosAnswersAndTheRecord) {
  MakeFile("pcb/pcboard.sys", "x");
  struct Case {
    const char* name;
    int result;
  };
  const Case cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", 0},
      {"C:\\PCB\\DOOR.SYS", 2},
      {"C:\\PCB\\*.BBS", 18},
      {"C:\\NOPE\\PCBOARD.SYS", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string buffer(45, ' ');
    int result = -1;
    // DOS reads the name up to a zero byte, which is therefore made part of the string.
    dos_helpers::DosFindFirst(std::string(c.name) + '\0', 63, buffer, result);
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(buffer.size(), 45u);
    if (c.result == 0) {
      // The found name starts at offset 30 of the record, 11 characters and the closing zero byte.
      // The explicit length 12 keeps that zero in the expected string.
      EXPECT_EQ(buffer.substr(30, 12), std::string("PCBOARD.SYS\0", 12));
    } else {
      EXPECT_EQ(buffer, std::string(45, ' '));
    }
  }
}

TEST_F(DosHelpersTest, DayOfWeekCountsFromOneOnSunday) {
  int day = 0;
  dos_helpers::DayOfWeek(day);
  EXPECT_EQ(day, 2);  // the fixture's Monday
}

TEST(ByteHelpers, CombineEveryByteWithTheFirstByteOfTheValue) {
  std::string text = "\x0F\xF0\x55";
  // The FF is ignored: 0F & 3C = 0C, F0 & 3C = 30, 55 & 3C = 14.
  dos_helpers::AndBytes(text, "\x3C\xFF");
  EXPECT_EQ(text, "\x0C\x30\x14");
  dos_helpers::OrBytes(text, "\x81");
  EXPECT_EQ(text, "\x8D\xB1\x95");
  dos_helpers::XorBytes(text, "\xFF");
  EXPECT_EQ(text, "\x72\x4E\x6A");
  dos_helpers::XorBytes(text, "");  // no value byte: nothing to combine with
  EXPECT_EQ(text, "\x72\x4E\x6A");
  std::string empty;
  dos_helpers::OrBytes(empty, "x");
  EXPECT_EQ(empty, "");
}

TEST(ByteHelpers, KeyScrambleRepeatsTheKeyAndUndoesItself) {
  std::string text = "ABC";
  // Each byte is XORed with its key byte and with 80h, and the key starts over at the C. 'A'
  // becomes 41h ^ 6Bh ^ 80h = AAh; the same call again cancels both.
  dos_helpers::KeyScramble(text, "k!");
  EXPECT_EQ(text,
            std::string({static_cast<char>('A' ^ 'k' ^ 0x80), static_cast<char>('B' ^ '!' ^ 0x80),
                         static_cast<char>('C' ^ 'k' ^ 0x80)}));
  dos_helpers::KeyScramble(text, "k!");
  EXPECT_EQ(text, "ABC");
  dos_helpers::KeyScramble(text, "");
  EXPECT_EQ(text, "ABC");
}

TEST(ByteHelpers, ReverseText) {
  std::string text = "abc\xFF";
  dos_helpers::ReverseText(text);
  // The literal is split because c, b and a are hex digits and would be read as part of the \xFF
  // escape.
  EXPECT_EQ(text,
            "\xFF"
            "cba");
  std::string empty;
  dos_helpers::ReverseText(empty);
  EXPECT_EQ(empty, "");
}

TEST_F(DosHelpersTest, DesqviewIsAbsentHere) {
  EXPECT_EQ(dos_helpers::DesqviewVersion(), 0);
  // Starting from 7 shows that both outputs are set to zero, not merely left alone.
  int high = 7, low = 7;
  EXPECT_EQ(dos_helpers::DesqviewQuery(high, low), 0);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(low, 0);
}

// A multitasker answering in DOS's place, as it would on a PC that runs one.
std::uint16_t desqview_bx = 0;
int desqview_asked = 0;
// Replies just to calls with this CX and DX pair; others return with their registers unchanged.
// Only the version request is counted, so desqview_asked shows whether the cache was used.
void FakeDesqview(machine::Regs& regs) {
  if (regs.cx != 0x4445 || regs.dx != 0x5351) return;
  if (regs.ax == 0x2B01) {
    ++desqview_asked;
    regs.bx = desqview_bx;
    regs.set_al(0);
  } else if (regs.ax == 0x2B04) {
    regs.bx = 0xFE03;
    regs.dx = 1234;
  }
}

TEST_F(DosHelpersTest, DesqviewVersionIsCachedOnceFound) {
  machine::SetVector(0x21, machine::RegisterHandler(FakeDesqview));
  desqview_asked = 0;
  desqview_bx = 0x0205;
  // The high byte is the major version, worth 100, and the low byte the minor: 0205h gives 2 * 100
  // + 5.
  EXPECT_EQ(dos_helpers::DesqviewVersion(), 205);
  desqview_bx = 0x0300;
  EXPECT_EQ(dos_helpers::DesqviewVersion(), 205);
  EXPECT_EQ(desqview_asked, 1);
  int high = 0, low = 0;
  EXPECT_EQ(dos_helpers::DesqviewQuery(high, low), 1234);
  // The two bytes of BX are taken as signed: FEh is -2 and 03h is 3.
  EXPECT_EQ(high, -2);
  EXPECT_EQ(low, 3);

  dos_helpers::ResetDesqviewCache();
  desqview_bx = 2;  // the oldest versions answer a plain 2
  EXPECT_EQ(dos_helpers::DesqviewVersion(), 200);
}

TEST_F(DosHelpersTest, PowerOnForgetsTheMultitaskerVersion) {
  machine::SetVector(0x21, machine::RegisterHandler(FakeDesqview));
  desqview_bx = 0x0205;
  EXPECT_EQ(dos_helpers::DesqviewVersion(), 205);
  machine::PowerOn();
  machine::SetVector(0x21, machine::RegisterHandler(FakeDesqview));
  desqview_bx = 0x0300;
  // ResetDesqviewCache is not called here, so 300 shows that the power-on itself dropped the
  // cached 205.
  EXPECT_EQ(dos_helpers::DesqviewVersion(), 300);
}

}  // namespace
