#include "platform/host/base/signals.h"

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "platform/host/base/event_wait.h"
#include "platform/host/console/console.h"
#include "platform/machine/machine.h"
#include "tests/fixtures/pty_console.h"

namespace {

using host_testing::PtyConsoleTest;

TEST(Signals, FirstSignalIsNotedAndWakesTheWait) {
  host::InstallSignalHandlers();
  host::ResetSignals();
  EXPECT_EQ(host::PendingSignal(), 0);
  raise(SIGTERM);
  EXPECT_EQ(host::PendingSignal(), SIGTERM);
  EXPECT_TRUE(host::WaitForEvent(std::chrono::seconds(5)));
  EXPECT_EQ(host::TakePendingSignal(), SIGTERM);
  EXPECT_EQ(host::PendingSignal(), 0);
  host::ResetSignals();
}

// The exit's watchdog runs from the signal itself, so a door stuck in a wait that never polls
// is still ended.
TEST(Signals, FirstSignalStartsTheExitWatchdog) {
  host::InstallSignalHandlers();
  host::ResetSignals();
  host::SetExitWatchdog(60);
  raise(SIGHUP);
  const unsigned left = alarm(0);
  EXPECT_GT(left, 0u);
  EXPECT_LE(left, 60u);
  // While the sysop's program runs, the watchdog waits for its end.
  host::ResetSignals();
  host::HoldExitWatchdog();
  raise(SIGHUP);
  EXPECT_EQ(alarm(0), 0u);
  host::ReleaseExitWatchdog();
  EXPECT_GT(alarm(0), 0u);
  host::SetExitWatchdog(0);
  host::ResetSignals();
}

class SecondSignalTest : public PtyConsoleTest {};

TEST_F(SecondSignalTest, RestoresTheTerminalAndLeaves) {
  termios before{};
  tcgetattr(slave_, &before);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::ResetSignals();
    machine::PowerOn();
    settings_.console = slave_path_;
    host::OpenConsole(settings_);  // the parent reads what it sends
    raise(SIGHUP);
    if (host::PendingSignal() != SIGHUP) _exit(3);
    raise(SIGINT);
    _exit(4);  // the second signal should not come back
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string bytes = Drain();
  EXPECT_NE(bytes.find("\x1b[?1049h"), std::string::npos);  // the console had the screen
  const std::string tail = bytes.substr(bytes.rfind("\x1b[?1049h"));
  EXPECT_NE(tail.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

}  // namespace
