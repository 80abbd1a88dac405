// The door's side of the monitor socket, in process: a headless door's screen and keyboard,
// monitors on real Unix-domain sockets, the door's event wait pumped by hand.
#include "platform/host/monitor/monitor_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "platform/host/base/event_wait.h"
#include "platform/host/monitor/monitor_listing.h"
#include "platform/machine/bios.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"

namespace {

using std::chrono::milliseconds;

class MonitorServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::PowerOn();
    char pattern[] = "/tmp/quips-monitor-server-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    host::HostSettings settings;
    settings.monitor_folder = root_ + "/monitor";
    host::SetDoorStatus({1, "SAM CALLER", 42, "at the question"});
    host::OpenMonitorServer(settings);
    ASSERT_FALSE(host::MonitorSocketPath().empty());
  }
  void TearDown() override {
    host::CloseMonitorServer();
    std::filesystem::remove_all(root_);
  }

  // What the door's idle wait does, a few times over.
  static void Pump() {
    for (int i = 0; i < 4; ++i) {
      host::FlushMonitorScreens();
      if (host::WaitForEvent(milliseconds(5))) host::ServeMonitors();
    }
  }
  static int Connect(std::string_view first) {
    std::string refusal;
    const int s = host::ConnectMonitorSocket(host::MonitorSocketPath(), geteuid(), refusal);
    EXPECT_EQ(refusal, "");
    EXPECT_GE(s, 0);
    if (!first.empty()) {
      EXPECT_EQ(send(s, first.data(), first.size(), MSG_NOSIGNAL),
                static_cast<ssize_t>(first.size()));
    }
    return s;
  }
  // Reads what the door sent until it closes or nothing more comes.
  static bool Read(int s, host::DoorScreen& screen) {
    for (;;) {
      Pump();
      pollfd fd{s, POLLIN, 0};
      if (poll(&fd, 1, 50) <= 0) return true;
      char bytes[65536];
      const ssize_t n = recv(s, bytes, sizeof bytes, MSG_DONTWAIT);
      if (n <= 0) return false;
      host::ReadDoorMessages(screen, std::string_view(bytes, static_cast<std::size_t>(n)));
    }
  }
  static void Write(int cell, char c, int row, int column) {
    machine::Poke(machine::VideoMemorySegment(), static_cast<std::uint16_t>(2 * cell), c);
    machine::Regs regs;
    regs.set_ah(0x02);
    regs.dx = static_cast<std::uint16_t>(row << 8 | column);
    machine::Int(machine::kIntVideo, regs);  // the BIOS tells the host the screen changed
  }
  static bool SameAsVideo(const host::DoorScreen& screen) {
    return std::memcmp(screen.cells.data(), machine::MemoryAt(machine::VideoMemorySegment(), 0),
                       sizeof screen.cells) == 0;
  }
  static std::uint16_t TakeKey() {
    machine::Regs regs;
    machine::Int(machine::kIntKeyboard, regs);
    return regs.ax;
  }

  std::string root_;
};

TEST_F(MonitorServerTest, AttachedMonitorFollowsTheScreenAndTypesOnTheKeyboard) {
  Write(0, 'Q', 0, 1);
  const int s = Connect("A");
  host::DoorScreen screen;
  ASSERT_TRUE(Read(s, screen));
  ASSERT_TRUE(screen.attached);
  EXPECT_FALSE(screen.monochrome);
  EXPECT_TRUE(SameAsVideo(screen));
  EXPECT_EQ(screen.cursor.column, 1);

  Write(81, 'z', 1, 2);
  screen.frame_done = false;
  ASSERT_TRUE(Read(s, screen));
  EXPECT_TRUE(screen.frame_done);
  EXPECT_TRUE(SameAsVideo(screen));
  EXPECT_EQ(screen.cursor.row, 1);

  const std::string keys = host::EncodeKeyRecord(0x4400) + host::EncodeKeyRecord(0x2D00);
  ASSERT_EQ(send(s, keys.data(), keys.size(), 0), 6);
  Pump();
  EXPECT_EQ(TakeKey(), 0x4400);
  EXPECT_EQ(TakeKey(), 0x2D00);
  EXPECT_FALSE(machine::KeyWaiting());
  close(s);
}

TEST_F(MonitorServerTest, GarbageOrAHangUpAtAnyPointLeavesTheDoorServing) {
  const std::string cases[] = {"Q",
                               "AK\x1b",
                               "AKy\x15"
                               "garbage",
                               "A\x1b[21~",
                               "LK\x1b\x01",
                               std::string(70000, 'A'),
                               "A",
                               "L"};
  for (const std::string& bytes : cases) {
    const int s = Connect("");
    send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    Pump();
    close(s);  // without reading what the door sent
    Pump();
  }
  // Only the one whole key record before the garbage was ever a key.
  EXPECT_EQ(TakeKey(), 0x1579);
  EXPECT_FALSE(machine::KeyWaiting());
  const int s = Connect("A");
  host::DoorScreen screen;
  ASSERT_TRUE(Read(s, screen));
  EXPECT_TRUE(screen.attached);
  close(s);
}

TEST_F(MonitorServerTest, AMonitorThatReadsNothingNeverHoldsTheDoor) {
  const int stalled = Connect("A");
  // Far more than the socket holds: the door neither waits nor piles it up.
  for (int i = 0; i < 20000; ++i) {
    for (int cell = 0; cell < 2000; cell += 97) Write(cell, static_cast<char>('a' + i % 26), 0, 0);
    host::FlushMonitorScreens();
  }
  Write(5, '!', 3, 4);
  Pump();
  host::DoorScreen screen;
  for (int i = 0; i < 50 && !SameAsVideo(screen); ++i) ASSERT_TRUE(Read(stalled, screen));
  EXPECT_TRUE(SameAsVideo(screen));  // once it reads again it catches up with the screen now
  EXPECT_EQ(screen.cursor.row, 3);
  close(stalled);
}

TEST_F(MonitorServerTest, StatusForTheListAndTheSocketNamedByTheNode) {
  host::SetDoorStatus({7, "PAT", 9, "in chat"});
  EXPECT_TRUE(host::MonitorSocketPath().ends_with("/node7." + std::to_string(getpid())));
  const int s = Connect("L");
  host::DoorScreen reply;
  EXPECT_FALSE(Read(s, reply));  // the door answers and closes
  host::DoorStatus status;
  ASSERT_TRUE(host::ParseStatusFields(reply.status, status));
  EXPECT_EQ(status.node, 7);
  EXPECT_EQ(status.caller, "PAT");
  EXPECT_EQ(status.minutes_left, 9);
  EXPECT_EQ(status.activity, "in chat");
  close(s);
}

TEST_F(MonitorServerTest, TheEndSendsTheLastScreenAndRemovesTheSocket) {
  const int s = Connect("A");
  host::DoorScreen screen;
  ASSERT_TRUE(Read(s, screen));
  const std::string path = host::MonitorSocketPath();
  Write(1999, 'E', 24, 79);
  host::CloseMonitorServer();
  EXPECT_FALSE(Read(s, screen));
  EXPECT_TRUE(screen.ended);
  EXPECT_TRUE(SameAsVideo(screen));
  EXPECT_FALSE(std::filesystem::exists(path));
  close(s);
}

// The monitor refuses another user's folder before it gets here; a client of another user that
// reaches the socket anyway, folder and socket opened to everyone, is refused by the door.
TEST_F(MonitorServerTest, AnotherUserIsRefusedByTheDoorItself) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can be another user";
  namespace fs = std::filesystem;
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(root_ + "/monitor", fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(host::MonitorSocketPath(), fs::perms::all);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    std::string refusal;
    const int s = host::ConnectMonitorSocket(host::MonitorSocketPath(), 0, refusal);
    if (s < 0) _exit(3);
    host::DoorScreen screen;
    for (int i = 0; i < 100 && screen.refusal.empty() && !screen.attached; ++i) {
      pollfd fd{s, POLLIN, 0};
      poll(&fd, 1, 50);
      char bytes[512];
      const ssize_t n = recv(s, bytes, sizeof bytes, MSG_DONTWAIT);
      if (n == 0) break;
      if (n > 0)
        host::ReadDoorMessages(screen, std::string_view(bytes, static_cast<std::size_t>(n)));
    }
    _exit(screen.refusal == "Only the door's own user or root may watch it." ? 0 : 4);
  }
  int status = -1;
  pid_t ended = 0;
  for (int i = 0; i < 1000 && ended == 0; ++i) {
    Pump();
    ended = waitpid(child, &status, WNOHANG);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The door goes on serving its own user.
  const int s = Connect("A");
  host::DoorScreen screen;
  ASSERT_TRUE(Read(s, screen));
  EXPECT_TRUE(screen.attached);
  close(s);
}

}  // namespace
