// A local call from each drop-file layout, run to its end as the sysop would: the door reads the
// board's file at start-up and writes the caller's state back into it at exit. The clock is
// held at 10:00 by faketime so that the time left in the written file is known.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "door_texts.h"
#include "tests/fixtures/files.h"
#include "tmux_session.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::ShellQuote;
using door_test::TmuxSession;

std::string Fixture(const std::string& name) {
  return testing_support::FileText(std::string(QUIPS_SOURCE_DIR) +
                                   "/tests/kit/drop_files/fixtures/" + name);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

std::string Int16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string Float32(float value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// A PCB14 record of a local call (port digit 0) followed by the 16 bytes newer boards add.
std::string Pcb14(const std::string& flags) {
  std::string record(128, '.');
  record.replace(0, 9, flags + " ");
  record.replace(11, 12, "Y 2400 2400");
  record.replace(23, 2, Int16(5));
  record.replace(78, 2, Int16(10));
  record.replace(84, 25, "SAM CALLER               ");
  record.replace(109, 2, Int16(20));
  record[125] = '0';
  return record + "sixteen more....";
}

// A PCB12 record of a local call ("L" at the rate) with 30 minutes as seconds.
std::string Pcb12(const std::string& flags, float seconds) {
  std::string record(128, '.');
  record.replace(0, 14, flags + "N L   ");
  record.replace(14, 27, "SAM CALLER                 ");
  record.replace(56, 2, "Y ");
  record.replace(76, 4, Float32(seconds));
  return record;
}

std::string DorInfo(const std::string& minutes) {
  return "QUORVANE BBS\r\nPAT\r\n\r\nCOM0\r\n0 BAUD,N,8,1\r\n" + minutes +
         "\r\nSAM\r\nCALLER\r\nOslo\r\n1\r\n20\r\n30\r\n";
}

struct Layout {
  const char* name;
  const char* keyword;
  std::string board;
  std::string expected;
};

// Test names and failure messages show the layout by its file name, not as raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name << layout.keyword; }

class DropFileVisit : public ::testing::TestWithParam<Layout> {
 protected:
  TmuxSession session_;
};

TEST_P(DropFileVisit, WrittenBackAtTheEnd) {
  const Layout& layout = GetParam();
  session_.WriteFile("DOORCONF.CFG",
                     std::string(layout.name) + "\r\nTest Board\r\nPat\r\nSysop\r\n");
  session_.WriteFile(layout.name, layout.board);
  // What an earlier visit's write-back, killed before its rename, left: this visit removes it.
  const std::string leftover = "." + std::string(layout.name) + ".q1W2e3";
  session_.WriteFile(leftover, "an earlier caller's record");
  session_.Run("faketime -f '@2026-06-15 10:00:00' " + ShellQuote(QUIPS_BINARY) + " DOORCONF.CFG " +
               layout.keyword);
  ASSERT_TRUE(session_.WaitFor(kAddLinePrompt)) << session_.Screen();
  session_.Type("n");
  EXPECT_EQ(session_.ExitStatus(), 0) << session_.Screen();
  EXPECT_EQ(session_.FileText(layout.name), layout.expected);
  EXPECT_FALSE(std::filesystem::exists(session_.directory() + "/" + leftover));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DropFileVisit,
    ::testing::Values(
        // The flag texts come back in the kit's own form, " 0" as "0 "; nothing else changes.
        Layout{"PCBOARD.SYS", "", Pcb14("-1 0-1 0"), Pcb14("-10 -10 ")},
        Layout{"PCBOARD.SYS", "PCB121", Pcb12("-1 0-1 0", 1800), Pcb12("-10 -10 ", 1800)},
        Layout{"DOOR.SYS", "", Fixture("real_cycon_odyssey.sys"),
               Fixture("real_cycon_odyssey.expected")},
        Layout{"CALLINFO.BBS", "", Replaced(Fixture("callinfo_45_lines.bbs"), "REMOTE", "LOCAL"),
               Replaced(Replaced(Fixture("callinfo_45_lines.expected"), "REMOTE", "LOCAL"),
                        "\r\n 80 \r\n", "\r\n 90 \r\n")},
        Layout{"DORINFO1.DEF", "", DorInfo(" 0"),
               Replaced(Replaced(DorInfo(" 0 "), "Oslo", "Oslo                    "),
                        "\r\n1\r\n20\r\n30\r\n", "\r\n 1 \r\n 20 \r\n 30 \r\n")}),
    [](const ::testing::TestParamInfo<Layout>& info) {
      std::string name = std::string(info.param.name) + info.param.keyword;
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

// Every file a real board wrote, given under the name of every other layout (and a DOOR.SYS
// named by the WILDCAT keyword), is refused with one line and left byte for byte: no port is
// opened for it and nothing is written back into it.
TEST(DropFileOfAnotherLayout, EveryBoardFileIsRefusedAndLeftAsItWas) {
  struct Given {
    const char* name;
    const char* keyword;
    const char* shown;  // the layout, as the sysop is told
  };
  const Given pcb14{"PCBOARD.SYS", "", "PCBOARD.SYS"},
      pcb12{"PCBOARD.SYS", "PCB122", "PCBOARD.SYS"}, door_sys{"DOOR.SYS", "", "DOOR.SYS"},
      call_info{"CALLINFO.BBS", "", "CALLINFO.BBS"}, dor_info{"DORINFO1.DEF", "", "DORINFOn.DEF"},
      door32{"DOOR32.SYS", "", "DOOR32.SYS"}, by_keyword{"DOOR.SYS", "WILDCAT", "CALLINFO.BBS"};
  const std::vector<Given> not_door_sys = {pcb14, pcb12, call_info, dor_info, door32, by_keyword};
  const std::vector<Given> not_call_info = {pcb14, pcb12, door_sys, dor_info, door32};
  const std::vector<Given> not_dor_info = {pcb14, pcb12, door_sys, call_info, door32};
  const std::vector<Given> not_door32 = {pcb14, pcb12, door_sys, call_info, dor_info};
  const std::vector<Given> not_pcboard = {door_sys, call_info, dor_info, door32};
  const struct {
    const char* fixture;
    const std::vector<Given>& given;
  } files[] = {
      {"real_cycon_odyssey.sys", not_door_sys},
      {"real_demoscene_mystic.sys", not_door_sys},
      {"real_edandd.sys", not_door_sys},
      {"real_enigma_stdio.sys", not_door_sys},
      {"real_wwiv.sys", not_door_sys},
      {"real_synchronet.bbs", not_call_info},
      {"real_wwiv.bbs", not_call_info},
      {"real_enigma_stdio.def", not_dor_info},
      {"real_synchronet.def", not_dor_info},
      {"real_wwiv.def", not_dor_info},
      {"real_bbs_sabacc.door32", not_door32},
      {"real_ec2game_talisman.door32", not_door32},
      {"real_mg_advent_talisman.door32", not_door32},
      {"real_enigma_stdio.door32", not_door32},
      {"real_synchronet.door32", not_door32},
      {"real_wwiv.door32", not_door32},
      {"real_synchronet.pcb", not_pcboard},
      {"real_wwiv.pcb", not_pcboard},
  };
  TmuxSession session;
  for (const auto& file : files) {
    const std::string bytes = Fixture(file.fixture);
    ASSERT_FALSE(bytes.empty()) << file.fixture;
    for (const Given& given : file.given) {
      SCOPED_TRACE(std::string(file.fixture) + " as " + given.shown + " " + given.keyword);
      session.WriteFile("DOORCONF.CFG",
                        std::string(given.name) + "\r\nTest Board\r\nPat\r\nSysop\r\n");
      session.WriteFile(given.name, bytes);
      session.Run(ShellQuote(QUIPS_BINARY) + " DOORCONF.CFG " + given.keyword, "TQ_CONSOLE=none");
      EXPECT_EQ(session.ExitStatus(), 0);
      const std::string shown = session.OutputOfRun();
      const std::string told =
          std::string("Not a ") + given.shown + " ( " + given.name + " ): expected ";
      EXPECT_EQ(shown.substr(0, told.size()), told) << shown;
      EXPECT_TRUE(shown.ends_with("!\n") && shown.find('\n') == shown.size() - 1) << shown;
      EXPECT_EQ(session.FileText(given.name), bytes);
    }
  }
}

}  // namespace
