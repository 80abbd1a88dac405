// A caller on a socket line, as a board hands one to the door: DOOR.SYS names COM1 at 38400,
// TQ_COM1 is the socket, and the caller's screen is a real terminal emulator.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "remote_caller.h"

namespace {

using door_test::DoorSysWrittenBack;
using door_test::RemoteCall;

using namespace std::chrono_literals;

const char kPrompt[] = "Do you want to add a line? [N]:";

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
  ASSERT_TRUE(call.WaitFor(kPrompt)) << call.Screen() << call.ErrorOutput();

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
  EXPECT_EQ(call.Row(call.RowShowing(kPrompt)), kPrompt);

  call.Type("y");
  ASSERT_TRUE(call.WaitFor("Enter your quip now!")) << call.Screen();
  call.Type("Sent from afar\r");
  ASSERT_TRUE(call.WaitFor("Your Quip has been added!")) << call.Screen();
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
// Backspace key sends DEL, which erases.
TEST(RemoteVisit, AUtf8CallerSeesTheFrameAndTypesAccentedLetters) {
  RemoteCall call;
  call.UseUtf8Terminal();
  call.StartOnSocket(",utf8");
  ASSERT_TRUE(call.WaitFor(kPrompt)) << call.Screen() << call.ErrorOutput();
  const int title = call.RowShowing("Interesting");
  ASSERT_GT(title, 0) << call.Screen();
  EXPECT_EQ(call.Row(title - 1), Bar("\u2584"));
  EXPECT_EQ(call.Row(title), kTitle);
  EXPECT_EQ(call.Row(title + 1), Bar("\u2580"));

  call.TypeKeys(U"y");
  ASSERT_TRUE(call.WaitFor("Enter your quip now!")) << call.Screen();
  call.TypeKeys(U"K\u00f6ln gr\u00fc\u00dfx\bt \u20ac\r");
  ASSERT_TRUE(call.WaitFor("Your Quip has been added!")) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  call.ReadArrived();
  // The echo comes back in UTF-8; the euro sign, which code page 437 lacks, as a question mark.
  EXPECT_GE(call.RowShowing(">K\u00f6ln gr\u00fc\u00dft ?"), 0) << call.Screen();
  EXPECT_EQ(call.FileText("qv-quips.qps"), "K\x94ln gr\x81\xe1t ?\r\n");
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
  ASSERT_TRUE(call.WaitFor(kPrompt)) << call.Screen() << call.ErrorOutput();
  call.Type("y");
  ASSERT_TRUE(call.WaitFor("Enter your quip now!")) << call.Screen();
  std::string paste;
  for (int i = 0; i < 10000; ++i) paste += static_cast<char>('a' + i % 26);
  call.Type(paste + "\r");
  ASSERT_TRUE(call.WaitFor("Your Quip has been added!", std::chrono::seconds(30))) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  EXPECT_EQ(call.FileText("qv-quips.qps"), paste.substr(0, 77) + "\r\n");
}

// A telnet caller who floods the door with requests and reads none of the answers: the door
// stops reading while its answers wait, so its memory stays where it was.
TEST(RemoteVisit, ANegotiationFloodDoesNotGrowTheDoor) {
  RemoteCall call;
  call.StartOnSocket(",telnet");
  ASSERT_TRUE(call.WaitFor(kPrompt)) << call.Screen() << call.ErrorOutput();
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

}  // namespace
