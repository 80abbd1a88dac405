// A caller at a real serial terminal program: picocom on one end of a pty pair made by socat,
// the door on the other end as its COM1 device (TQ_COM1=/dev/pts/N), picocom run on a tmux
// pane whose screen is the caller's.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "door_texts.h"
#include "remote_caller.h"
#include "tmux_session.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::kQuipAdded;
using door_test::RemoteCall;
using door_test::ShellQuote;
using door_test::TmuxSession;

using namespace std::chrono_literals;

bool Installed(const char* program) {
  return system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// socat's pty pair, as two links in the node's directory.
class PtyPair {
 public:
  explicit PtyPair(const std::string& directory)
      : door_side_(directory + "/door-tty"), caller_side_(directory + "/caller-tty") {
    pid_ = fork();
    if (pid_ == 0) {
      execlp("socat", "socat", ("pty,raw,echo=0,link=" + door_side_).c_str(),
             ("pty,raw,echo=0,link=" + caller_side_).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && !Ready(); ++i) std::this_thread::sleep_for(10ms);
  }
  ~PtyPair() { Drop(); }
  // The line between the two goes: both ptys close, as a modem's carrier would drop.
  void Drop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ready() const {
    return std::filesystem::exists(door_side_) && std::filesystem::exists(caller_side_);
  }
  // The /dev/pts/N the door opens.
  std::string DoorDevice() const { return std::filesystem::read_symlink(door_side_); }
  const std::string& caller_side() const { return caller_side_; }

 private:
  std::string door_side_, caller_side_;
  pid_t pid_ = -1;
};

// picocom on the caller's side of the pair; true once it has the line open and set up (it
// empties the line's queue then), so that the door, started after it, sends to somebody.
bool StartPicocom(TmuxSession& caller, const PtyPair& pair) {
  caller.Run("picocom -b 38400 " + ShellQuote(pair.caller_side()));
  return caller.WaitFor("Terminal ready");
}

TEST(RemoteSerialTerminal, AVisitFromPicocomOverAPty) {
  if (!Installed("socat") || !Installed("picocom"))
    GTEST_SKIP() << "socat or picocom is missing (scripts/deps.sh installs both)";
  RemoteCall call;
  call.WriteFile("qv-quips.qps", "typed at a terminal\r\n");
  PtyPair pair(call.directory());
  ASSERT_TRUE(pair.Ready());
  TmuxSession caller;
  ASSERT_TRUE(StartPicocom(caller, pair)) << caller.Screen();
  call.StartWith({"TQ_COM1=" + pair.DoorDevice()});

  ASSERT_TRUE(caller.WaitFor(kAddLinePrompt)) << caller.Screen();
  const std::string screen = caller.Screen();
  EXPECT_NE(screen.find("Interesting"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\"typed at a terminal\""), std::string::npos) << screen;
  // tmux shows the ANSI colours picocom passed through: the title words in bright green.
  const std::string coloured = caller.Screen(true);
  const std::size_t title = coloured.find("Interesting");
  ASSERT_NE(title, std::string::npos);
  ASSERT_GE(title, 5u);
  EXPECT_EQ(coloured.substr(title - 5, 5), "\x1b[32m") << coloured;
  const std::size_t row_start = coloured.rfind('\n', title);
  EXPECT_NE(coloured.find("\x1b[1m", row_start), std::string::npos) << coloured;

  caller.Type("y");
  ASSERT_TRUE(caller.WaitFor(kEnterQuip)) << caller.Screen();
  caller.Type("Hello through a pty");
  ASSERT_TRUE(caller.WaitFor(">Hello through a pty")) << caller.Screen();
  caller.Key("Enter");
  EXPECT_EQ(call.WaitForExit(), 0) << call.ErrorOutput();
  EXPECT_EQ(call.FileText("qv-quips.qps"), "typed at a terminal\r\nHello through a pty\r\n");
  EXPECT_EQ(call.FileText("DOOR.SYS"), door_test::DoorSysWrittenBack());
  EXPECT_TRUE(caller.WaitFor(kQuipAdded)) << caller.Screen();
}

TEST(RemoteSerialTerminal, TheLineDroppingAtTheQuestionEndsTheVisit) {
  if (!Installed("socat") || !Installed("picocom"))
    GTEST_SKIP() << "socat or picocom is missing (scripts/deps.sh installs both)";
  RemoteCall call;
  PtyPair pair(call.directory());
  ASSERT_TRUE(pair.Ready());
  TmuxSession caller;
  ASSERT_TRUE(StartPicocom(caller, pair)) << caller.Screen();
  call.StartWith({"TQ_COM1=" + pair.DoorDevice()});
  ASSERT_TRUE(caller.WaitFor(kAddLinePrompt)) << caller.Screen();
  pair.Drop();
  EXPECT_EQ(call.WaitForExit(std::chrono::seconds(2)), 0) << call.ErrorOutput();
  EXPECT_EQ(call.FileText("DOOR.SYS"), door_test::DoorSysWrittenBack());
  EXPECT_EQ(call.FileText("qv-quips.qps"), "");
}

}  // namespace
