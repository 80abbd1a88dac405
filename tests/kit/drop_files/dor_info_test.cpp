/*
 * Exercises reading a DORINFO drop file into a caller record and writing it back. The parsing
 * cases work on text in memory, and the rewriting cases hand the board's text, the parsed record
 * and a number of minutes to RewrittenDorInfo and compare the result. The last case goes through a
 * real file and the global kit::Caller, where the read has to come before the write-back.
 */
#include "kit/drop_files/dor_info.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/state/caller_record.h"
#include "platform/dos/files.h"
#include "tests/kit/drop_files/drop_file_fixture.h"

namespace {

using drop_file_test::CrLfLines;
using drop_file_test::Fixture;

// ParsedBy presets DataBits to 8, so a case expecting 8 also holds when the parser leaves the
// field alone; the cases expecting 7 show that it is read from the file.
constexpr auto Parsed = drop_file_test::ParsedBy<kit::ParseDorInfo>;

TEST(ParseDorInfo, FieldsOfTheFile) {
  const kit::CallerRecord caller = Parsed(Fixture("dorinfo_avatar.def"));
  EXPECT_EQ(caller.PortSpeed, 2400);
  EXPECT_EQ(caller.DataBits, 7);
  EXPECT_EQ(caller.ComPort, 1);
  EXPECT_EQ(caller.FirstName, "JOHN");
  EXPECT_EQ(caller.UserName, "JOHN PUBLIC");  // the blank padding of line 8 dropped
  // Unlike UserName, City keeps the blanks that fill it.
  EXPECT_EQ(caller.City.str(), "Austin, TX              ");
  EXPECT_EQ(caller.GraphicsMode, 2);
  EXPECT_EQ(caller.SecurityLevel, 100);
  EXPECT_EQ(caller.TimeAllowed, 60);
  EXPECT_EQ(caller.NodeNumber, 1);
}

TEST(ParseDorInfo, RateLineAndPort) {
  struct Case {
    const char* port;
    const char* rate_line;
    int speed, data_bits, com_port;
  } cases[] = {
      {"COM2", "2400 BAUD,N,8,1", 2400, 8, 2},
      {"COM2", "0 BAUD,N,8,1", 1, 8, 0},  // rate 0: local
      {"COM1", "38400 BAUD,E,7,1", 38400, 7, 1},
      {"COM1", "115200 BAUD,N,8,1", 115200, 8, 1},
      {"COM3", "57600", 57600, 8, 3},  // the rate alone keeps 8 data bits
      {"COM3", "57600 ", 57600, 8, 3},
      {"COM1", "", 1, 8, 0},
  };
  for (const auto& c : cases) {
    const kit::CallerRecord caller = Parsed(CrLfLines({"BBS", "PAT", "", c.port, c.rate_line}));
    EXPECT_EQ(caller.PortSpeed, c.speed) << c.rate_line;
    EXPECT_EQ(caller.DataBits, c.data_bits) << c.rate_line;
    EXPECT_EQ(caller.ComPort, c.com_port) << c.rate_line;
  }
}

TEST(ParseDorInfo, NamesWithoutPadding) {
  // The explicit length 6 keeps the three NULs after ZED; a plain literal would end at the first
  // one and leave no padding to drop.
  const auto file = CrLfLines(
      {"", "", "", "COM0", "0 BAUD,N,8,1", "0", std::string("ZED\0\0\0", 6), std::string("", 0)});
  const kit::CallerRecord caller = Parsed(file);
  EXPECT_EQ(caller.FirstName, "ZED");
  EXPECT_EQ(caller.UserName, "ZED");
}

TEST(RewrittenDorInfo, KeepsTheBoardsLinesAndReportsTheTime) {
  const std::string board = Fixture("dorinfo_avatar.def");
  kit::CallerRecord caller = Parsed(board);
  // These stale values make the last two checks pass only if the rewrite itself refreshes the
  // record.
  caller.FirstName = "changed";
  caller.GraphicsMode = 0;
  EXPECT_EQ(kit::RewrittenDorInfo(board, caller, 55), Fixture("dorinfo_avatar.expected"));
  EXPECT_EQ(caller.FirstName, "JOHN");  // re-read from line 7
  EXPECT_EQ(caller.GraphicsMode, 2);    // and from line 10
}

// Lines after the 12th are the board's (one board writes a 13th): they go back as it wrote them.
TEST(RewrittenDorInfo, LinesAfterTheTwelfthGoBackAsTheBoardWroteThem) {
  const std::string avatar = Fixture("dorinfo_avatar.def");
  // The bare LF after "extra" comes back as CR LF, while the blank ending the last line survives.
  const std::string board = avatar + "extra\nmore, and more \r\n";
  kit::CallerRecord caller = Parsed(board);
  EXPECT_EQ(kit::RewrittenDorInfo(board, caller, 55),
            Fixture("dorinfo_avatar.expected") + "extra\r\nmore, and more \r\n");

  const std::string enigma = Fixture("real_enigma_stdio.def");
  caller = Parsed(enigma);
  const auto lines = dos::SplitLines(kit::RewrittenDorInfo(enigma, caller, 546));
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[11], " 546 ");
  EXPECT_EQ(lines[12], "-1");
}

TEST(RewrittenDorInfo, SecurityLevelOutsideItsFieldIsKept) {
  // 4294967295 is 2^32 - 1, too big for a signed 32-bit integer. Both values return digit for
  // digit, without the blanks put around a number the kit writes, such as " 20 ".
  const std::string board = CrLfLines({"BBS", "PAT", "", "COM0", "0 BAUD,N,8,1", "0", "ZED", "",
                                       "Oslo", "9999999999", "4294967295", "30"});
  kit::CallerRecord caller = Parsed(board);
  const auto lines = dos::SplitLines(kit::RewrittenDorInfo(board, caller, 20));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[9], "9999999999");
  EXPECT_EQ(lines[10], "4294967295");
  EXPECT_EQ(lines[11], " 20 ");
}

using DorInfoFile = drop_file_test::DropFileTest;

TEST_F(DorInfoFile, LocalCallNamedWithAHexadecimalDigit) {
  WriteFile("dorinfoa.def", CrLfLines({"QUORVANE BBS", "PAT", "", "COM0", "0 BAUD,N,8,1", "0",
                                       "ANN", "LEE", "Oslo", "1", "20", "30"}));
  // The case differs from the name on disk, so both the read and the write-back must find the
  // existing file regardless of case.
  kit::Caller.DropFilePath = "DORINFOA.DEF";
  ASSERT_EQ(Run([] { kit::ReadDorInfo("", ""); }), std::nullopt);
  EXPECT_EQ(kit::Caller.PortSpeed, 1);
  EXPECT_EQ(kit::Caller.UserName, "ANN LEE");
  EXPECT_EQ(kit::Caller.FirstName, "ANN");
  EXPECT_EQ(kit::Caller.MinutesLeft, 30);
  // Moving the clock turns the 30 minutes read into the 25 written back.
  clock_.Set(10, 5);
  kit::RewriteDorInfo();
  EXPECT_EQ(ReadBack("dorinfoa.def"),
            CrLfLines({"QUORVANE BBS", "PAT", "", "COM0", "0 BAUD,N,8,1", " 0 ", "ANN", "LEE",
                       "Oslo                    ", " 1 ", " 20 ", " 25 "}));
}

}  // namespace
