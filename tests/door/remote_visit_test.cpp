// A caller on a socket line, as a board hands one to the door: DOOR.SYS names COM1 at 38400,
// TQ_COM1 is the socket, and the caller's screen is a real terminal emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "door_texts.h"
#include "remote_caller.h"
#include "tests/fixtures/files.h"

namespace {

using door_test::DoorSysAtRate;
using door_test::DoorSysWrittenBack;
using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::kQuipAdded;
using door_test::RemoteCall;

using namespace std::chrono_literals;

// The example board's name, "Quorvane Test Board", framed as the caller's terminal shows it.
std::string Bar(const char* glyph) {
  std::string bar = " ";
  for (int i = 0; i < 45; ++i) bar += glyph;
  return bar;
}
const std::string kTitle =
    " \u251c\u2534\u2500Quorvane\u2500Test\u2500Board\u252c\u2500\u2534Interesting\u2500Quips"
    "\u2500\u252c\u2524";

std::string Quips(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "quip number " + std::to_string(i) + "\r\n";
  return text;
}

TEST(RemoteVisit, FrameColoursPromptAndAStoredQuip) {
  RemoteCall call;
  call.WriteFile("qv-quips.qps", Quips(1, 3));
  call.StartOnSocket();
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  // The screen is cleared by character 12 alone.
  EXPECT_NE(call.received().find('\f'), std::string::npos);
  EXPECT_EQ(call.received().find("\x1b[2J"), std::string::npos);

  int title_column = 0;
  const int title = call.RowShowing("Interesting", &title_column);
  ASSERT_GT(title, 0) << call.Screen();
  EXPECT_EQ(call.Row(title - 1), Bar("\u2584"));
  EXPECT_EQ(call.Row(title), kTitle);
  EXPECT_EQ(call.Row(title + 1), Bar("\u2580"));
  // The title words in light green, the board's name in white.
  for (int c = 0; c < 11; ++c) EXPECT_EQ(call.ColourAt(title, title_column + c), 10) << c;
  int board_column = 0;
  call.RowShowing("Quorvane", &board_column);
  EXPECT_EQ(call.ColourAt(title, board_column), 15);

  int quote_column = 0;
  const int first_quip = call.RowShowing("\"quip number 1\"", &quote_column);
  ASSERT_GT(first_quip, title) << call.Screen();
  EXPECT_EQ(call.Row(first_quip + 2), "\"quip number 3\"");
  // The quote marks in magenta, the quip in white.
  EXPECT_EQ(call.ColourAt(first_quip, quote_column), 5);
  EXPECT_EQ(call.ColourAt(first_quip, quote_column + 1), 15);
  EXPECT_EQ(call.ColourAt(first_quip, quote_column + 14), 5);
  EXPECT_EQ(call.Row(call.RowShowing(kAddLinePrompt)), kAddLinePrompt);

  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.Type("Sent from afar\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  call.ReadArrived();
  EXPECT_GE(call.RowShowing(">Sent from afar"), 0) << call.Screen();
  EXPECT_EQ(call.FileText("qv-quips.qps"), Quips(1, 3) + "Sent from afar\r\n");
  EXPECT_NE(call.FileText("qv-quips.log").find("SAM CALLER 06-15-2026 10:00:"), std::string::npos)
      << call.FileText("qv-quips.log");
  EXPECT_EQ(call.FileText("DOOR.SYS"), DoorSysWrittenBack());
}

// A caller on an ordinary Linux terminal: with the line's utf8 option the frame shows as its
// box-drawing characters, and what the caller types in UTF-8 is stored in code page 437. Its
// Backspace key sends DEL, which erases. The door's clearing clears that terminal too: the
// telnet program's lines go and the frame starts at the top.
TEST(RemoteVisit, AUtf8CallerSeesTheFrameAndTypesAccentedLetters) {
  RemoteCall call;
  call.UseUtf8Terminal();
  call.ShownBeforeTheCall("Trying 127.0.0.1...\r\nConnected to 127.0.0.1.\r\n");
  call.StartOnSocket(",utf8");
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  EXPECT_EQ(call.RowShowing("Trying"), -1) << call.Screen();
  EXPECT_EQ(call.RowShowing("Connected"), -1) << call.Screen();
  const int title = call.RowShowing("Interesting");
  ASSERT_EQ(title, 2) << call.Screen();
  EXPECT_EQ(call.Row(title - 1), Bar("\u2584"));
  EXPECT_EQ(call.Row(title), kTitle);
  EXPECT_EQ(call.Row(title + 1), Bar("\u2580"));

  call.TypeKeys(U"y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.TypeKeys(U"K\u00f6ln gr\u00fc\u00dfx\bt \u20ac\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  call.ReadArrived();
  // The echo comes back in UTF-8; the euro sign, which code page 437 lacks, as a question mark.
  EXPECT_GE(call.RowShowing(">K\u00f6ln gr\u00fc\u00dft ?"), 0) << call.Screen();
  EXPECT_EQ(call.FileText("qv-quips.qps"), "K\x94ln gr\x81\xe1t ?\r\n");
}

// The example DOOR32.SYS, as a board of today writes it for a telnet caller it hands over
// another way (handle -1): the line setting names the caller's line, and the file stays as it was.
TEST(RemoteVisit, TheExampleDoor32SysLeavesTheLineToTheSetting) {
  RemoteCall call;
  const std::string door32 =
      testing_support::FileText(std::string(QUIPS_SOURCE_DIR) + "/examples/DOOR32.SYS");
  ASSERT_FALSE(door32.empty());
  call.WriteFile("DOOR32.SYS", door32);
  call.StartOnSocket("", {"TQ_DROPFILE=DOOR32.SYS"});
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.Type("From the example\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  EXPECT_NE(call.FileText("qv-quips.log").find("Sam Caller 06-15-2026 10:00:"), std::string::npos)
      << call.FileText("qv-quips.log");
  EXPECT_EQ(call.FileText("DOOR32.SYS"), door32);
}

// A list far longer than the socket and the rings hold, read by a slow caller: the door waits
// for room each time and no character of it is lost.
TEST(RemoteVisit, ASlowCallerGetsEveryQuipOfALongList) {
  RemoteCall call;
  constexpr int kQuips = 20000;
  call.WriteFile("qv-quips.qps", Quips(1, kQuips));
  call.StartOnSocket();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (call.received().find("add a line?") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    call.ReadArrived();
  }
  const std::string& got = call.received();
  std::size_t at = 0;
  for (int i = 1; i <= kQuips; ++i) {
    const std::string quip = "\x1b[1;37;40mquip number " + std::to_string(i) + "\x1b[0;35;40m\"";
    at = got.find(quip, at);
    ASSERT_NE(at, std::string::npos) << "quip " << i << " did not arrive whole";
  }
  call.Type("n");
  EXPECT_EQ(call.WaitForExit(), 0);
}

// A paste far longer than the receive ring, with its Enter at the end: the socket holds what
// the door cannot take yet, so nothing is lost, the Enter included, and the quip is the first
// 77 keys.
TEST(RemoteVisit, APasteLongerThanTheRingKeepsItsEnter) {
  RemoteCall call;
  call.StartOnSocket();
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  std::string paste;
  for (int i = 0; i < 10000; ++i) paste += static_cast<char>('a' + i % 26);
  call.Type(paste + "\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded, std::chrono::seconds(30))) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  EXPECT_EQ(call.FileText("qv-quips.qps"), paste.substr(0, 77) + "\r\n");
}

// A telnet caller who floods the door with requests and reads none of the answers: the door
// stops reading while its answers wait, so its memory stays where it was.
TEST(RemoteVisit, ANegotiationFloodDoesNotGrowTheDoor) {
  RemoteCall call;
  call.StartOnSocket(",telnet");
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  const long before = call.ResidentKb();
  ASSERT_GT(before, 0);
  // DO option 99, which the door refuses each time.
  const std::size_t taken = call.FloodWithoutReading("\xFF\xFD\x63", 64u << 20, 2s);
  const long after = call.ResidentKb();
  std::printf("flood: %zu bytes taken, resident %ld kB before, %ld kB after\n", taken, before,
              after);
  EXPECT_LT(taken, 16u << 20);
  EXPECT_LT(after - before, 16 * 1024);
}

// A PCBOARD.SYS of a remote caller on COM1 whose two rate fields hold "11520".
std::string PcboardSysAt11520() {
  std::string record = "-1 0-1 0 " + std::string(119, ' ');
  record.replace(11, 12, "Y 1152011520");
  record.replace(84, 10, "SAM CALLER");
  record.replace(109, 2, std::string("\x3C\0", 2));  // 60 minutes
  record[125] = '1';
  return record;
}

// A CALLINFO.BBS of a remote caller on COM1 with speed code 7, outside the table.
std::string CallInfoWithCode7() {
  std::string file = "SAM CALLER\r\n7\r\nSpringfield\r\n10\r\n60\r\nCOLOR\r\n";
  for (int n = 7; n <= 27; ++n) file += "\r\n";
  return file + "REMOTE\r\nCOM1\r\n";
}

// Rates that no driver table has, as boards of today write them, on a socket line: the visit
// goes ahead, and the sysop is told when the door had to pick the rate itself.
TEST(RemoteVisit, RatesTheDriverDoesNotKnowOnASocket) {
  const struct {
    const char* name;
    std::string board;
    const char* told;  // on the sysop's console, standard error for a headless door
  } cases[] = {
      {"DOOR.SYS", DoorSysAtRate("28800"),
       "Unknown rate 28800 on a line that is no serial port: opened at 38400.\n"},
      {"CALLINFO.BBS", CallInfoWithCode7(),
       "Unknown rate 0 on a line that is no serial port: opened at 38400.\n"},
      {"PCBOARD.SYS", PcboardSysAt11520(), ""},  // 115200, a rate the driver knows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoteCall call;
    call.WriteFile("DOORCONF.CFG",
                   std::string(c.name) + "\r\nQuorvane Test Board\r\nPat\r\nSysop\r\n");
    call.WriteFile(c.name, c.board);
    call.StartOnSocket(",paced");
    ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
    call.Type("n");
    EXPECT_EQ(call.WaitForExit(), 0);
    EXPECT_EQ(call.ErrorOutput(), c.told);
  }
}

// A board that writes the caller's name as "last, first": the name stays whole in the quip log
// and in the written-back DOOR.SYS.
TEST(RemoteVisit, ANameWithACommaStaysWhole) {
  RemoteCall call;
  std::string board = door_test::ExampleDoorSys();
  board.replace(board.find("SAM CALLER"), 10, "Man, Digital");
  call.WriteFile("DOOR.SYS", board);
  call.StartOnSocket();
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.Type("Hello\r");
  EXPECT_EQ(call.WaitForExit(), 0);
  EXPECT_NE(call.FileText("qv-quips.log").find("Man, Digital 06-15-2026 10:00:"), std::string::npos)
      << call.FileText("qv-quips.log");
  std::string written = DoorSysWrittenBack();
  written.replace(written.find("SAM CALLER"), 10, "Man, Digital");
  EXPECT_EQ(call.FileText("DOOR.SYS"), written);
}

// The board's DOOR.SYS lives in the node's folder and the door's folder holds a link to it: the
// write-back at the end of the visit lands in the board's file, the link stays as it was.
TEST(RemoteVisit, WriteBackReachesTheBoardsFileThroughALink) {
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    RemoteCall call;
    const std::string door_sys = call.directory() + "/DOOR.SYS";
    const std::string board = call.directory() + "/node1/DOOR.SYS";
    ASSERT_EQ(mkdir((call.directory() + "/node1").c_str(), 0755), 0);
    ASSERT_EQ(rename(door_sys.c_str(), board.c_str()), 0);
    ASSERT_EQ(symbolic ? symlink("node1/DOOR.SYS", door_sys.c_str())
                       : link(board.c_str(), door_sys.c_str()),
              0);
    call.StartOnSocket();
    ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
    call.Type("n");
    EXPECT_EQ(call.WaitForExit(), 0);
    EXPECT_EQ(call.FileText("node1/DOOR.SYS"), DoorSysWrittenBack());
    struct stat st {};
    ASSERT_EQ(lstat(door_sys.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), symbolic);
    EXPECT_EQ(call.FileText("DOOR.SYS"), DoorSysWrittenBack());
  }
}

}  // namespace
