/*
 * Checks how running doors are found and listed: the table's text, the node and process number in
 * a socket's name, the removal of a dead socket, and the choice and making of the folder that
 * holds the sockets. The tests that touch the disk work in a fresh directory under /tmp and delete
 * it at the end. The one on the default folders changes XDG_RUNTIME_DIR for the whole process and
 * puts it back.
 */
#include "platform/host/monitor_listing.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/host/monitor_folder.h"

namespace {

TEST(MonitorList, OneRowPerDoorInColumns) {
  std::vector<host::RunningDoor> doors(3);
  doors[0].node = 1;
  doors[0].status = {1, "SAM CALLER", 42, "at the question"};
  doors[1].node = 12;
  // 0x81 is a code page 437 letter that takes two bytes in UTF-8. The expected row keeps 25
  // characters of the name, not 25 bytes, so the columns after it still line up.
  doors[1].status = {12, std::string("J\x81RGEN WITH A NAME LONGER THAN THE COLUMN"), -1,
                     "in chat"};
  // A door with a problem shows it in place of caller, minutes and activity. The rows stay in the
  // order given: 1, 12, 3.
  doors[2].node = 3;
  doors[2].problem = "refused: Only the door's own user or root may watch it.";
  EXPECT_EQ(host::FormatDoorList(doors, "/run/x"),
            "Node  Caller                     Left  Where\n"
            "   1  SAM CALLER                   42  at the question\n"
            "  12  J\u00fcRGEN WITH A NAME LONGER    -1  in chat\n"
            "   3  (refused: Only the door's own user or root may watch it.)\n\n"
            "quips-monitor NODE attaches to a node's screen and keyboard; Ctrl-] detaches.\n");
  EXPECT_EQ(host::FormatDoorList({}, "/run/x"), "No door is running ( /run/x ).\n");
}

TEST(MonitorList, SocketNamesGiveTheNode) {
  EXPECT_EQ(host::MonitorSocketName(7, 1234), "node7.1234");
  EXPECT_EQ(host::NodeOfMonitorSocket("node7.1234"), 7);
  // Each name misses one part of the pattern: no node, no dot, no process number, or something
  // that is not a digit. -1 marks them as foreign files.
  for (const char* other : {"node.12", "node7", "node7.", "nodex.1", "node7.12a", "notes", ""})
    EXPECT_EQ(host::NodeOfMonitorSocket(other), -1) << other;
}

TEST(MonitorList, ASocketNoDoorListensOnIsRemoved) {
  char pattern[] = "/tmp/quips-monitor-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string path = folder + "/node4.99999";
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(s);  // bound, never listened: what a killed door leaves
  EXPECT_TRUE(host::ListRunningDoors({folder}, std::chrono::milliseconds(100)).empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  std::filesystem::remove_all(folder);
}

TEST(MonitorFolder, TheSettingElseBothDefaults) {
  const std::string temporary = "/tmp/quips-monitor-" + std::to_string(geteuid());
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // A copy, because setenv may invalidate what getenv returned. After this, saved only tells
  // whether the variable was set.
  const std::string runtime = saved ? saved : "";
  host::HostSettings settings;
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(host::MonitorFolder(settings), "/run/user/7/quips-monitor");
  EXPECT_EQ(host::MonitorFolders(settings),
            (std::vector<std::string>{"/run/user/7/quips-monitor", temporary}));
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(host::MonitorFolder(settings), temporary);
  EXPECT_EQ(host::MonitorFolders(settings), std::vector<std::string>{temporary});
  settings.monitor_folder = "/srv/board/monitor";
  EXPECT_EQ(host::MonitorFolders(settings), std::vector<std::string>{"/srv/board/monitor"});
  if (saved) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

TEST(MonitorFolder, MadeOwnerOnlyAndRefusedWhenOthersMayWrite) {
  char pattern[] = "/tmp/quips-monitor-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/monitor";
  std::string error;
  ASSERT_TRUE(host::PrepareMonitorFolder(folder, error)) << error;
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(host::PrepareMonitorFolder(folder, error));
  EXPECT_EQ(error, "The monitor folder ( " + folder +
                       " ) belongs to someone else or others may write to it.");
  // The link's target is the owner-only directory from mkdtemp, so being a link is the only ground
  // for refusal.
  fs::create_directory_symlink(pattern, folder + "-link");
  EXPECT_FALSE(host::PrepareMonitorFolder(folder + "-link", error));
  fs::remove_all(pattern);
}

}  // namespace
