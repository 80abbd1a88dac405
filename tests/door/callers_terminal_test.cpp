// A board that starts the door on the caller's own terminal and names that terminal another
// way than its /dev/pts/N: the terminal is the caller's line, never the sysop's keyboard, so
// the keys a sysop would press there reach the door as what the caller typed.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "door_texts.h"
#include "remote_caller.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::kQuipAdded;
using door_test::RemoteCall;

class CallersTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(CallersTerminal, SysopKeysFromTheCallerStayText) {
  RemoteCall call;
  call.StartOnCallersTerminal(GetParam());
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  // F5 (the shell), F10 (chat) and F8 (back to the board) as a terminal sends them.
  call.Type("\x1b[15~\x1b[21~\x1b[19~typed\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  // ESC is not a key a quip takes; the rest of each sequence is.
  EXPECT_EQ(call.FileText("qv-quips.qps"), "[15~[21~[19~typed\r\n");
  // Nor did the sysop's screen open on it.
  call.ReadArrived();
  EXPECT_EQ(call.received().find("\x1b[?1049h"), std::string::npos);
}

// A DOOR32.SYS can hand over, as the caller's serial line, the very terminal the door was started
// on and took for the sysop's console: the console lets it go before it becomes the line, so
// the sysop's keys typed there are the caller's text here too.
TEST(CallersTerminalHandedOver, TheConsoleLetsItGo) {
  RemoteCall call;
  call.WriteFile("DOOR32.SYS",
                 "1\r\n0\r\n38400\r\nQuorvane Test Board\r\n1\r\nSam Caller\r\nSam\r\n110\r\n"
                 "60\r\n1\r\n1\r\n");
  call.StartProgram({QUIPS_BINARY, "DOORCONF.CFG", "TQ_DROPFILE=DOOR32.SYS"}, {"TERM=xterm"},
                    RemoteCall::HandOver::kTerminal);
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  // The console gave the terminal back before the visit began, not at the door's end.
  EXPECT_LT(call.received().find("\x1b[?1049l"), call.received().find(kAddLinePrompt));
  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.Type("\x1b[15~\x1b[21~\x1b[19~typed\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  EXPECT_EQ(call.FileText("qv-quips.qps"), "[15~[21~[19~typed\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, CallersTerminal,
    ::testing::Values("/dev/stdin", "/dev/fd/0", "/proc/self/fd/0", "/dev/tty"),
    [](const auto& info) {
      return std::string(std::array{"DevStdin", "DevFd0", "ProcSelfFd0", "DevTty"}[info.index]);
    });

}  // namespace
