/*
 * Turns CALLINFO.BBS text into a caller record, merges the record back into that text, and runs
 * the same round trip on disk. The string tests fill a record through Parsed and then pass it on
 * together with the board's text, because the rewrite takes the lines it keeps from the text and
 * not from the record. The CallInfoFile tests work on the global kit::Caller instead: DropFilePath
 * has to be set before the reader runs, and the clock before the rewrite, which reckons the
 * minutes left.
 */
#include "kit/drop_files/call_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/state/caller_record.h"
#include "platform/dos/files.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/script_line.h"
#include "tests/kit/drop_files/drop_file_fixture.h"

namespace {

using drop_file_test::Fixture;

// Presets values that the tests can tell from parsed ones. With the two flags at -1, a 0
// afterwards must have come from the parser, and speed_before shows whether the rate was written
// or left alone.
kit::CallerRecord Parsed(std::string_view file, int speed_before = 0) {
  kit::CallerRecord caller;
  caller.DataBits = 8;
  caller.PortSpeed = speed_before;
  caller.PageBellOn = -1;
  caller.CallerAlarmOn = -1;
  kit::ParseCallInfo(file, caller);
  return caller;
}

// A file with lines 2, 27, 28 and 29 given and the others empty.
std::string PortLines(std::string_view code, std::string_view bits, std::string_view local,
                      std::string_view port) {
  std::string file = "NAME\r\n" + std::string(code) + "\r\n";
  for (int n = 3; n <= 26; ++n) file += "\r\n";
  return file + std::string(bits) + "\r\n" + std::string(local) + "\r\n" + std::string(port);
}

TEST(ParseCallInfo, FieldsOfTheFile) {
  const kit::CallerRecord caller = Parsed(Fixture("callinfo_45_lines.bbs"));
  EXPECT_EQ(caller.UserName, "JANE DOE");
  EXPECT_EQ(caller.PortSpeed, 9600);
  EXPECT_EQ(caller.ComPort, 1);
  // Fixed-width text compares with its padding: 24 characters here, 12 for the password, 50 for
  // the conference list. UserName is a plain string without padding. The comma in the city does
  // not end the field.
  EXPECT_EQ(caller.City.str(), "Portland, OR            ");
  EXPECT_EQ(caller.SecurityLevel, 50);
  EXPECT_EQ(caller.TimeAllowed, 90);
  EXPECT_EQ(caller.GraphicsMode, 1);
  EXPECT_EQ(caller.Password.str(), "PASSWORD1   ");
  EXPECT_EQ(caller.UserRecordNumber, 123);
  EXPECT_EQ(caller.CallTime.str(), "09:15");
  EXPECT_EQ(caller.ConferenceList.str(), "A,B,C" + std::string(45, ' '));
  // 1.5 and 100.25 have exact binary forms, so comparing for equality is sound here and on the
  // next line.
  EXPECT_EQ(caller.CallInfoLine14, 1.5);
  EXPECT_EQ(caller.DownloadTotal, 100.25);
  EXPECT_EQ(caller.ExpertMode.str(), "N");
  EXPECT_EQ(caller.CallInfoLine21.str(), "LINE21TEXT");
  EXPECT_EQ(caller.FilesDownloaded, 3);
  EXPECT_EQ(caller.DataBits, 7);
  EXPECT_EQ(caller.PageBellOn, 0);
  EXPECT_EQ(caller.CallerAlarmOn, 0);
  EXPECT_EQ(caller.NodeNumber, 1);
}

TEST(ParseCallInfo, SpeedCodesPortAndLocalCall) {
  struct Case {
    const char* code;
    const char* local;
    const char* port;
    int speed, com_port;
  } cases[] = {
      {"0", "REMOTE", "COM1", 2400, 1}, {"1", "REMOTE", "COM2", 300, 2},
      {"2", "REMOTE", "COM3", 1200, 3}, {"3", "REMOTE", "COM4", 9600, 4},
      {"4", "REMOTE", "2", 19200, 2},   {"5", "REMOTE", "COM1 ", 38400, 1},
      {"9", "REMOTE", "COM1", 555, 1},  // an unknown code leaves the rate as it was
      {"6", "REMOTE", "COM1", 555, 1},  // one writer's 38400 and 115200: no code of the table
      {"7", "REMOTE", "COM1", 555, 1},  {"0", "LOCAL", "COM1", 1, 0},
      {"0", "local", "COM1", 2400, 1},  {"", "REMOTE", "", 2400, 0},
  };
  for (const auto& c : cases) {
    // 555 is no rate of the table, so finding it afterwards proves that the code changed nothing.
    const kit::CallerRecord caller = Parsed(PortLines(c.code, "8", c.local, c.port), 555);
    EXPECT_EQ(caller.PortSpeed, c.speed) << c.code << " " << c.local;
    EXPECT_EQ(caller.ComPort, c.com_port) << c.port;
  }
  EXPECT_EQ(Parsed(PortLines("0", "7", "LOCAL", "")).DataBits, 7);
  EXPECT_EQ(Parsed(PortLines("0", "7E", "LOCAL", "")).DataBits, 8);
}

TEST(RewrittenCallInfo, WritesTheTableAndKeepsEveryLineFromThirtyOn) {
  const std::string board = Fixture("callinfo_45_lines.bbs");
  const kit::CallerRecord caller = Parsed(board);
  // The last argument is the minutes left. The test on disk gets the same expected file from 90
  // minutes allowed and 10 used.
  EXPECT_EQ(kit::RewrittenCallInfo(board, caller, 80), Fixture("callinfo_45_lines.expected"));
}

TEST(RewrittenCallInfo, CallerStateAfterTheRun) {
  const std::string board = Fixture("callinfo_45_lines.bbs");
  kit::CallerRecord caller = Parsed(board);
  caller.PortSpeed = 1;  // the carrier was lost
  caller.GraphicsMode = 0;
  caller.ExpertMode = "Y";
  caller.DataBits = 8;
  const auto lines = dos::SplitLines(kit::RewrittenCallInfo(board, caller, -2));
  ASSERT_EQ(lines.size(), 45u);
  EXPECT_EQ(lines[4], "-2 ");
  EXPECT_EQ(lines[5], "MONO");
  EXPECT_EQ(lines[18], "EXPERT");
  EXPECT_EQ(lines[26], " 8");
  EXPECT_EQ(lines[27], "LOCAL");
}

// A file of two lines grows to the 29 of the layout, while one of 45 stays at 45.
TEST(RewrittenCallInfo, ShortFileWritesTwentyNineLines) {
  kit::CallerRecord caller = Parsed("JOE\n0\n");
  const auto lines = dos::SplitLines(kit::RewrittenCallInfo("JOE\n0\n", caller, 10));
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[10], "");  // line 11 as read: there was none
  EXPECT_EQ(lines[28], "");
}

// The record clamps what its field cannot hold, 40000 to 32767 for the times on, yet the file gets
// the board's digits back. Otherwise a door that changed nothing would damage the board's own
// count.
TEST(RewrittenCallInfo, CommasAndNumbersOutsideTheirFieldAreKept) {
  std::vector<std::string> lines = dos::SplitLines(Fixture("callinfo_45_lines.bbs"));
  lines[0] = "Man, Digital";
  lines[6] = "SE,CRET";
  // One less than 2 to the 32nd, past the signed limit of 2147483647.
  lines[7] = "4294967295";  // record number: 32 bits
  lines[21] = "40000";      // times on: 16 bits
  std::string board;
  for (const std::string& line : lines) board += line + "\r\n";
  const kit::CallerRecord caller = Parsed(board);
  EXPECT_EQ(caller.UserName, "Man, Digital");
  EXPECT_EQ(caller.Password.str(), "SE,CRET     ");
  EXPECT_EQ(caller.TimesOn, 32767);
  const auto written = dos::SplitLines(kit::RewrittenCallInfo(board, caller, 80));
  ASSERT_EQ(written.size(), 45u);
  EXPECT_EQ(written[0], "Man, Digital");
  EXPECT_EQ(written[6], "SE,CRET     ");
  EXPECT_EQ(written[7], "4294967295");
  EXPECT_EQ(written[21], "40000");
  EXPECT_EQ(written[22], " 23 ");  // nothing shifted
}

// A name the board quoted goes back in its quotes.
TEST(RewrittenCallInfo, QuotedNameKeepsItsQuotes) {
  std::vector<std::string> lines = dos::SplitLines(Fixture("callinfo_45_lines.bbs"));
  lines[0] = "  \"Man, Digital\"";
  std::string board;
  for (const std::string& line : lines) board += line + "\r\n";
  const kit::CallerRecord caller = Parsed(board);
  EXPECT_EQ(caller.UserName, "Man, Digital");
  // The quotes return but the two blanks before them do not.
  EXPECT_EQ(dos::SplitLines(kit::RewrittenCallInfo(board, caller, 80))[0], "\"Man, Digital\"");
}

using CallInfoFile = drop_file_test::DropFileTest;

// The file's name differs in case from DropFilePath, and both the reading and the writing must
// reach that one file. As a local call it needs no serial line.
TEST_F(CallInfoFile, LocalCallReadAndWrittenBackAtExit) {
  std::string board = Fixture("callinfo_45_lines.bbs");
  board.replace(board.find("REMOTE"), 6, "LOCAL");
  WriteFile("CallInfo.BBS", board);
  kit::Caller.DropFilePath = "CALLINFO.BBS";
  // Run gives nullopt when the reader comes back, and 0 when it ended the door.
  ASSERT_EQ(Run([] { kit::ReadCallInfo("", ""); }), std::nullopt);
  EXPECT_EQ(kit::Caller.PortSpeed, 1);
  EXPECT_EQ(kit::Caller.FirstName, "JANE");
  clock_.Set(10, 10);  // 80 of the 90 minutes left
  kit::RewriteCallInfo();
  std::string expected = Fixture("callinfo_45_lines.expected");
  expected.replace(expected.find("REMOTE"), 6, "LOCAL");
  EXPECT_EQ(ReadBack("CallInfo.BBS"), expected);
}

// A speed code outside the table (6, as one board writes) is no reason to refuse the file: it
// leaves the rate unknown, which the serial port then tells as its own error.
TEST_F(CallInfoFile, SpeedCodeOutsideTheTableReachesThePortsError) {
  const std::string board = Fixture("real_synchronet.bbs");
  WriteFile("CALLINFO.BBS", board);
  kit::Caller.DropFilePath = "CALLINFO.BBS";
  testing_support::ScriptLine line;
  // With a line attached to COM1 the open fails over the rate. Without one the error would be
  // another, for the missing line.
  ASSERT_TRUE(machine::AttachComLine(1, &line));
  EXPECT_EQ(Run([] { kit::ReadCallInfo("", ""); }), 0);
  // The line is a local variable whose address the machine was given, so it is detached before it
  // goes out of scope.
  machine::DetachLines();
  EXPECT_EQ(Shown(1), "Error -2 opening comm port");
  EXPECT_EQ(ReadBack("CALLINFO.BBS"), board);
}

}  // namespace
