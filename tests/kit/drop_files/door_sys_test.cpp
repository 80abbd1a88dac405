/*
 * Checks DOOR.SYS in three steps: text into a caller record, record and text into a new file, and
 * both through the global kit::Caller on disk. The layout has 31 lines; what a board writes after
 * them is not read but goes back in place. The rewrite needs the board's text beside the record,
 * since some lines return as read and a number too large for its field survives only there. The
 * disk tests also cover the failures, which are told on the local screen and must leave the
 * board's file alone.
 */
#include "kit/drop_files/door_sys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/drop_files/reader_begin_finish.h"
#include "kit/state/caller_record.h"
#include "platform/dos/files.h"
#include "support/video/window_driver.h"
#include "tests/kit/drop_files/drop_file_fixture.h"

namespace {

using drop_file_test::CrLfLines;
using drop_file_test::Fixture;

// Called like a function: the file's text in, the filled record out.
constexpr auto Parsed = drop_file_test::ParsedBy<kit::ParseDoorSys>;

// A 31-line file with the given lines 1, 2, 3 and 5 and empty lines elsewhere.
std::string PortLines(std::string_view port, std::string_view rate, std::string_view bits,
                      std::string_view locked) {
  return CrLfLines({port, rate, bits, "1", locked});
}

TEST(ParseDoorSys, PortDecisions) {
  struct Case {
    const char* port;
    const char* rate;
    const char* locked;
    int speed, com_port;
  } cases[] = {
      {"COM0:", "2400", "Y", 1, 0},      // local whatever the rate and the lock say
      {"COM2:", "2400", "Y", 19200, 2},  // locked port
      {"COM2:", "2400", "N", 2400, 2},
      {"COM1", "38400", "38400", 38400, 1},  // no colon; line 5 a rate, not "Y"
      {"COM0", "0", "N", 1, 0},
      {"COM1:", "11520", "N", 11520, 1},  // passed on for the port to judge
      {" \"COM3:\"", "57600,N", "N", 57600, 3},
  };
  for (const auto& c : cases) {
    const kit::CallerRecord caller = Parsed(PortLines(c.port, c.rate, "8", c.locked));
    EXPECT_EQ(caller.PortSpeed, c.speed) << c.port << " " << c.rate << " " << c.locked;
    EXPECT_EQ(caller.ComPort, c.com_port) << c.port;
  }
}

// Files as boards write them, differing in line ends, length and empty fields. Text fields compare
// with their padding, such as 13 characters for a phone and 5 for the protocol. Yes and no flags
// are -1 and 0 in the record.
TEST(ParseDoorSys, RealFilesFromBoards) {
  const kit::CallerRecord cycon = Parsed(Fixture("real_cycon_odyssey.sys"));
  EXPECT_EQ(cycon.PortSpeed, 1);
  EXPECT_EQ(cycon.NodeNumber, 2);
  EXPECT_EQ(cycon.DisplayOn, -1);
  EXPECT_EQ(cycon.PrinterOn, 0);
  EXPECT_EQ(cycon.PageBellOn, -1);
  EXPECT_EQ(cycon.UserName, "CORPORAL CLEGG");
  EXPECT_EQ(cycon.City.str(), "Media, PA               ");
  EXPECT_EQ(cycon.HomePhone.str(), "215 566-4648 ");
  EXPECT_EQ(cycon.Password.str(), ";LKJJ       ");
  EXPECT_EQ(cycon.SecurityLevel, 255);
  EXPECT_EQ(cycon.TimesOn, 2060);
  EXPECT_EQ(cycon.TimeAllowed, 32756);
  EXPECT_EQ(cycon.GraphicsMode, 1);
  EXPECT_EQ(cycon.ConferenceNumber, 7);
  EXPECT_EQ(cycon.Protocol.str(), "Z    ");
  EXPECT_EQ(cycon.FilesUploaded, 22);
  EXPECT_EQ(cycon.DownloadLimit, 999999);

  // LF only, empty phones and password, lines past 31 not read.
  const kit::CallerRecord mystic = Parsed(Fixture("real_demoscene_mystic.sys"));
  EXPECT_EQ(mystic.PortSpeed, 38400);
  EXPECT_EQ(mystic.ComPort, 1);
  EXPECT_EQ(mystic.UserName, "Dexter Cellfish");
  // An empty line still fills the field, with blanks to its width.
  EXPECT_EQ(mystic.Password.str(), std::string(12, ' '));
  EXPECT_EQ(mystic.ConferenceNumber, 0);
  EXPECT_EQ(mystic.TimeAllowed, 999);
  EXPECT_EQ(mystic.DownloadLimit, 0);

  // The conference list "1,2,3,4,5,6,7" is kept whole and shifts nothing after it.
  const kit::CallerRecord edandd = Parsed(Fixture("real_edandd.sys"));
  EXPECT_EQ(edandd.PortSpeed, 1);
  EXPECT_EQ(edandd.City.str(), "Kingston, Ont           ");
  EXPECT_EQ(edandd.ConferenceList.str(), "1,2,3,4,5,6,7" + std::string(37, ' '));
  EXPECT_EQ(edandd.ConferenceNumber, 1);
  EXPECT_EQ(edandd.ExpirationDate.str(), "01/01/99  ");
  EXPECT_EQ(edandd.Protocol.str(), "X    ");
  EXPECT_EQ(edandd.DownloadLimit, 9999);
}

// Missing lines must not stop the parser: numbers become 0, fixed-width text becomes blanks, and
// UserName, a plain string, stays empty without padding.
TEST(ParseDoorSys, ShortFileReadsMissingLinesAsEmpty) {
  const kit::CallerRecord caller = Parsed("COM0:\r\n0\r\n7\r\n");
  EXPECT_EQ(caller.DataBits, 7);
  EXPECT_EQ(caller.UserName, "");
  EXPECT_EQ(caller.City.str(), std::string(24, ' '));
  EXPECT_EQ(caller.TimeAllowed, 0);
  EXPECT_EQ(caller.GraphicsMode, 0);
}

// The same text goes in twice, once to fill the record and once as the base of the rewrite. The
// name holds a comma and still counts as one field.
TEST(RewrittenDoorSys, WritesEveryLineAsTheTableSays) {
  kit::CallerRecord caller = Parsed(Fixture("door_sys_remote.sys"));
  EXPECT_EQ(caller.UserName, "PUBLIC, JOHN Q");
  EXPECT_EQ(caller.PortSpeed, 19200);
  EXPECT_EQ(kit::RewrittenDoorSys(Fixture("door_sys_remote.sys"), caller, 45),
            Fixture("door_sys_remote.expected"));
}

TEST(RewrittenDoorSys, GraphicsLineFollowsDataBitsOfLineThree) {
  struct Case {
    const char* bits;
    int graphics;
    const char* line20;
  } cases[] = {{"8", 0, "NG"}, {"7", 0, "7E"}, {"7", 1, "GR"}, {"9", 0, "NG"}, {"", 0, "NG"}};
  for (const auto& c : cases) {
    kit::CallerRecord caller;
    caller.GraphicsMode = c.graphics;
    const std::string file =
        kit::RewrittenDoorSys(PortLines("COM1:", "2400", c.bits, "N"), caller, 0);
    EXPECT_EQ(dos::SplitLines(file)[19], c.line20) << c.bits;
  }
}

// A board of today writes 52 lines: the 21 after the layout's own go back as the board wrote
// them, each in its place.
TEST(RewrittenDoorSys, FiftyTwoLinesStayFiftyTwoAndTheFlagsAreTheCallers) {
  for (const char* fixture : {"real_demoscene_mystic.sys", "real_enigma_stdio.sys"}) {
    SCOPED_TRACE(fixture);
    const std::string board = Fixture(fixture);
    kit::CallerRecord caller = Parsed(board);
    caller.PrinterOn = -1;
    caller.PageBellOn = 0;
    const std::string file = kit::RewrittenDoorSys(board, caller, 20);
    const auto lines = dos::SplitLines(file);
    const auto board_lines = dos::SplitLines(board);
    ASSERT_EQ(lines.size(), 52u);
    // The Mystic file came with LF alone, but the rewrite ends its lines with CR LF.
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    EXPECT_EQ(lines[4], board_lines[4]);  // line 5 as read, a rate here, not a number
    EXPECT_EQ(lines[6], "Y");
    EXPECT_EQ(lines[7], "N");
    // The time left stands twice, in seconds and then in minutes: 20 * 60 = 1200.
    EXPECT_EQ(lines[17], " 1200 ");
    EXPECT_EQ(lines[18], " 20 ");
    EXPECT_EQ(std::vector(lines.begin() + 31, lines.end()),
              std::vector(board_lines.begin() + 31, board_lines.end()));
  }
}

// A board's file with some of its lines (numbered from 1) replaced.
std::string WithLines(const std::string& board,
                      std::initializer_list<std::pair<int, const char*>> lines) {
  std::vector<std::string> all = dos::SplitLines(board);
  // Each number must be that of a line the board already has, as the vector does not grow.
  for (const auto& [number, text] : lines) all[number - 1] = text;
  std::string file;
  for (const std::string& line : all) file += line + "\r\n";
  return file;
}

// A comma inside a text field must not end it, or the later fields would each move along by one.
// The conference list shows the same for a line full of commas.
TEST(RewrittenDoorSys, TextFieldsKeepTheirCommas) {
  const std::string board = WithLines(
      Fixture("real_edandd.sys"), {{10, "Man, Digital"}, {14, "SE,CRET"}, {17, "01/01/90, Mon"}});
  kit::CallerRecord caller = Parsed(board);
  EXPECT_EQ(caller.UserName, "Man, Digital");
  EXPECT_EQ(caller.Password.str(), "SE,CRET     ");
  EXPECT_EQ(caller.ConferenceList.str(), "1,2,3,4,5,6,7" + std::string(37, ' '));
  const auto lines = dos::SplitLines(kit::RewrittenDoorSys(board, caller, 30));
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[9], "Man, Digital");
  EXPECT_EQ(lines[13], "SE,CRET     ");
  // Thirteen characters padded to a width of 20. The conference list below is not padded, though
  // the record holds it at 50 characters, because that line is copied from the text.
  EXPECT_EQ(lines[16], "01/01/90, Mon       ");
  EXPECT_EQ(lines[22], "1,2,3,4,5,6,7");  // as read
  EXPECT_EQ(lines[23], " 1 ");            // nothing shifted
  EXPECT_EQ(lines[30], " 9999 ");
}

// A number that fits is written anew from the record, so "1234" gains its blanks. One that does
// not fit goes back character for character, trailing blank or ",x" included, as long as the door
// left the field alone. Once the door sets the field, its value wins: 40000 becomes " 5 ".
TEST(RewrittenDoorSys, NumbersOutsideTheirFieldGoBackAsTheBoardWroteThem) {
  struct Case {
    int line;
    const char* board;
    void (*door)(kit::CallerRecord&);  // what the door changed, if anything
    const char* written;
  } cases[] = {
      {16, "40000", nullptr, "40000"},  // times on: 16 bits
      {16, "-40000", nullptr, "-40000"},
      {16, "1234", nullptr, " 1234 "},
      {16, "40000", [](kit::CallerRecord& c) { c.TimesOn = 5; }, " 5 "},
      {15, "4294967295", nullptr, "4294967295"},  // security level: 32 bits
      {26, "99999999999 ", nullptr, "99999999999 "},
      {2, "99999999999", nullptr, "99999999999"},  // the rate, never the door's to change
      {4, "1E10", nullptr, "1E10"},
      {21, "70000,x", nullptr, "70000,x"},
      {28, "32768", nullptr, "32768"},
      {29, "65536", [](kit::CallerRecord& c) { c.FilesDownloaded = 32766; }, " 32766 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.board);
    const std::string board = WithLines(Fixture("real_edandd.sys"), {{c.line, c.board}});
    kit::CallerRecord caller = Parsed(board);
    // The change has to fall between parsing and rewriting, because the rewrite must tell a value
    // the door set from the one the parser stored. 32766 tries this one below the 16-bit limit of
    // 32767, where the two are easily confused.
    if (c.door) c.door(caller);
    const auto lines = dos::SplitLines(kit::RewrittenDoorSys(board, caller, 30));
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[c.line - 1], c.written);
  }
}

using DoorSysFile = drop_file_test::DropFileTest;

// A local call, so no port is opened. The file is found although its name is in small letters, and
// the rewrite goes to that same file.
TEST_F(DoorSysFile, LocalCallReadAndWrittenBackAtExit) {
  WriteFile("door.sys", Fixture("real_cycon_odyssey.sys"));
  kit::Caller.DropFilePath = "DOOR.SYS";
  kit::Caller.SysopFirstName = "Pat";
  kit::Caller.SysopLastName = "Sysop";
  ASSERT_EQ(Run([] { kit::ReadDoorSys("", ""); }), std::nullopt);
  EXPECT_EQ(kit::Caller.SysopName, "Pat Sysop");
  EXPECT_EQ(kit::Caller.FirstName, "CORPORAL");
  EXPECT_EQ(kit::Caller.DoorStartTime, "10:00");
  // The clock still stands at the start time, so the whole allowance is left.
  EXPECT_EQ(kit::Caller.MinutesLeft, 32756);

  kit::RewriteDoorSys();
  EXPECT_EQ(ReadBack("door.sys"), Fixture("real_cycon_odyssey.expected"));
}

// A missing file and a missing folder give the same message, with the path as it was set. Run
// returns 0 because the reader ends the door instead of coming back.
TEST_F(DoorSysFile, MissingFileIsToldOnTheLocalScreenAndEndsTheDoor) {
  for (const char* path : {"DOOR.SYS", "NOWHERE\\DOOR.SYS"}) {
    kit::Caller.DropFilePath = path;
    EXPECT_EQ(Run([] { kit::ReadDoorSys("", ""); }), 0) << path;
    EXPECT_EQ(Shown(1), std::string("Could not find ( ") + path + " )!");
    EXPECT_EQ(Attribute(1, 1), 12);
    EXPECT_EQ(kit::Caller.PortSpeed, 0);  // nothing read, no port
    int error = 0;
    // Clears the first row, so the second pass cannot succeed on the text of the first.
    video::ClearWindow(1, error);
  }
}

// The path is told as in the test before, and a second row names the setting for the drive. Only
// that name is looked for, which leaves the rest of the wording free.
TEST_F(DoorSysFile, DriveWithoutAHostFolderIsToldToo) {
  kit::Caller.DropFilePath = "Q:\\BBS\\DOOR.SYS";
  EXPECT_EQ(Run([] { kit::ReadDoorSys("", ""); }), 0);
  EXPECT_EQ(Shown(1), "Could not find ( Q:\\BBS\\DOOR.SYS )!");
  EXPECT_NE(Shown(2).find("TQ_DRIVE_Q"), std::string::npos);
}

// The name exists, so the search succeeds and the reading fails, which has a message of its own.
TEST_F(DoorSysFile, DirectoryInPlaceOfTheFileIsToldAndEndsTheDoor) {
  std::filesystem::create_directory(directory_ + "/DOOR.SYS");
  kit::Caller.DropFilePath = "DOOR.SYS";
  EXPECT_EQ(Run([] { kit::ReadDoorSys("", ""); }), 0);
  EXPECT_EQ(Shown(1), "Could not read ( DOOR.SYS )!");
}

// A rewrite that fails halfway must not cost the board its file: the old content stays byte for
// byte, and the sysop is told.
TEST_F(DoorSysFile, FailedRewriteKeepsTheBoardsFileAndSaysSo) {
  const std::string board = Fixture("real_edandd.sys");
  WriteFile("DOOR.SYS", board);
  kit::Caller.DropFilePath = "DOOR.SYS";
  ASSERT_EQ(Run([] { kit::ReadDoorSys("", ""); }), std::nullopt);
  RunOnFullDisk([] { kit::RewriteDoorSys(); }, 100);
  EXPECT_EQ(ReadBack("DOOR.SYS"), board);
  EXPECT_EQ(Shown(1), "Could not write back ( DOOR.SYS )!");
  EXPECT_EQ(Attribute(1, 1), 12);
  // Counts the entries of the test's folder: DOOR.SYS and nothing else.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
}

}  // namespace
