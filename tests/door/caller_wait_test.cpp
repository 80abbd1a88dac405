// The door on a listen: line before its caller comes: what the sysop sees in a tmux pane, what
// the monitor lists, how ESC or Ctrl-C ends the wait, and the visit once a caller connects.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "door_texts.h"
#include "remote_caller.h"
#include "tmux_session.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::RemoteCall;
using door_test::ShellQuote;
using door_test::TmuxSession;

constexpr const char* kWaiting = "Waiting for a caller on 127.0.0.1:";

class CallerWaitTest : public ::testing::Test {
 protected:
  CallerWaitTest() : folder_(call_.directory() + "/monitor") {}

  // The door in the sysop's pane, its terminal's settings kept before and after.
  void StartDoor() {
    sysop_.Run("(cd " + ShellQuote(call_.directory()) +
               " && stty -g >stty-before; env TQ_MONITOR=" + ShellQuote(folder_) +
               " TQ_COM1=listen:127.0.0.1:0 faketime -f '@2026-06-15 10:00:02' " +
               ShellQuote(QUIPS_BINARY) +
               " DOORCONF.CFG; code=$?; stty -g >stty-after; exit $code)");
  }
  // The port the door waits on, from the line it shows.
  int Port() const {
    std::smatch match;
    const std::string screen = sysop_.Screen();
    const std::regex line(std::string(kWaiting) + "([0-9]+) \\(COM1\\)");
    return std::regex_search(screen, match, line) ? std::stoi(match[1]) : -1;
  }
  std::string MonitorList() const {
    const std::string command =
        "env TQ_MONITOR=" + ShellQuote(folder_) + " " + ShellQuote(QUIPS_MONITOR_BINARY);
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    if (pipe) pclose(pipe);
    return text;
  }

  RemoteCall call_;
  TmuxSession sysop_;
  std::string folder_;
};

TEST_F(CallerWaitTest, TheWaitShowsAtOnceAndEscOrCtrlCEndsItWithNothingRead) {
  for (const char* key : {"Escape", "C-c"}) {
    SCOPED_TRACE(key);
    StartDoor();
    ASSERT_TRUE(sysop_.WaitFor(kWaiting)) << sysop_.Screen();
    EXPECT_TRUE(sysop_.WaitFor("ESC or Ctrl-C ends the wait.")) << sysop_.Screen();
    const int port = Port();
    ASSERT_GT(port, 0) << sysop_.Screen();
    const std::string list = MonitorList();
    EXPECT_NE(list.find("  waiting for a caller\n"), std::string::npos) << list;
    EXPECT_TRUE(list.starts_with("Node  Process  Caller")) << list;

    sysop_.Key(key);
    ASSERT_EQ(sysop_.ExitStatus(), 0) << sysop_.Screen();
    EXPECT_NE(sysop_.OutputOfRun().find(std::string(kWaiting) + std::to_string(port) +
                                        " (COM1) ended before anyone called."),
              std::string::npos)
        << sysop_.Screen();
    // No caller came: the drop file was neither read into a visit nor written back.
    EXPECT_EQ(call_.FileText("DOOR.SYS"), door_test::ExampleDoorSys());
    EXPECT_EQ(sysop_.OutputOfRun().find("Could not"), std::string::npos) << sysop_.Screen();
    EXPECT_EQ(call_.FileText("stty-after"), call_.FileText("stty-before"));
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
    EXPECT_NE(MonitorList().find("No door is running"), std::string::npos);
  }
}

TEST_F(CallerWaitTest, ACallerWhoConnectsGetsTheVisitAndNoKeyOfTheWait) {
  StartDoor();
  ASSERT_TRUE(sysop_.WaitFor(kWaiting)) << sysop_.Screen();
  const int port = Port();
  ASSERT_GT(port, 0) << sysop_.Screen();
  sysop_.Type("Y");  // nobody's answer: no caller is there to be asked yet
  EXPECT_NE(MonitorList().find("  waiting for a caller\n"), std::string::npos);

  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  call_.TakeLine(s);
  ASSERT_TRUE(call_.WaitFor(kAddLinePrompt)) << call_.Screen();
  ASSERT_TRUE(sysop_.WaitFor(kAddLinePrompt)) << sysop_.Screen();
  EXPECT_EQ(sysop_.Screen().find("Waiting for a caller"), std::string::npos) << sysop_.Screen();
  const std::string list = MonitorList();
  EXPECT_NE(list.find("SAM CALLER                   60  at the question\n"), std::string::npos)
      << list;

  call_.Type("N");
  ASSERT_EQ(sysop_.ExitStatus(), 0) << sysop_.Screen();
  EXPECT_EQ(call_.received().find(kEnterQuip), std::string::npos);
  EXPECT_EQ(call_.FileText("DOOR.SYS"), door_test::DoorSysWrittenBack());
  EXPECT_EQ(sysop_.OutputOfRun().find("Waiting for a caller"), std::string::npos)
      << sysop_.Screen();
  EXPECT_EQ(call_.FileText("stty-after"), call_.FileText("stty-before"));
}

}  // namespace
