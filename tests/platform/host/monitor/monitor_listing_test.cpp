#include "platform/host/monitor/monitor_listing.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/host/monitor/monitor_folder.h"

namespace {

TEST(MonitorList, OneRowPerDoorInColumns) {
  std::vector<host::RunningDoor> doors(4);
  doors[0].node = 1;
  doors[0].process = 4321;
  doors[0].status = {1, "SAM CALLER", 42, "at the question"};
  doors[1].node = 12;
  doors[1].process = 77;
  doors[1].status = {12, std::string("J\x81RGEN WITH A NAME LONGER THAN THE COLUMN"), -1,
                     "in chat"};
  doors[2].node = 3;
  doors[2].process = 1234567;
  doors[2].problem = "refused: Only the door's own user or root may watch it.";
  doors[3].process = 99;  // no caller yet, so no node either
  doors[3].status = {0, "", 0, "waiting for a caller"};
  EXPECT_EQ(host::FormatDoorList(doors, "/run/x"),
            "Node  Process  Caller                     Left  Where\n"
            "   1     4321  SAM CALLER                   42  at the question\n"
            "  12       77  J\u00fcRGEN WITH A NAME LONGER    -1  in chat\n"
            "   3  1234567  (refused: Only the door's own user or root may watch it.)\n"
            "   -       99                                   waiting for a caller\n\n"
            "quips-monitor NODE attaches to a node's screen and keyboard; Ctrl-] detaches.\n");
  EXPECT_EQ(host::FormatDoorList({}, "/run/x"), "No door is running ( /run/x ).\n");
}

TEST(MonitorList, TwoDoorsOnANodeAreToldApartByTheirProcess) {
  std::vector<host::RunningDoor> doors(3);
  for (int i = 0; i < 3; ++i) {
    doors[i].node = i < 2 ? 1 : 2;
    doors[i].process = 100 + i;
    doors[i].status = {doors[i].node, "SAM CALLER", 42, "at the question"};
  }
  EXPECT_EQ(
      host::FormatDoorList(doors, "/run/x"),
      "Node  Process  Caller                     Left  Where\n"
      "   1      100  SAM CALLER                   42  at the question\n"
      "   1      101  SAM CALLER                   42  at the question\n"
      "   2      102  SAM CALLER                   42  at the question\n\n"
      "quips-monitor NODE attaches to a node's screen and keyboard; Ctrl-] detaches.\n"
      "More than one door runs on node 1: quips-monitor 1.PROCESS attaches to one of them.\n");
}

// A door's texts never act on the sysop's terminal: each control character shows as its
// picture, as on the PC's screen.
TEST(MonitorList, WhatADoorSentShowsItsControlCharactersAsPictures) {
  std::vector<host::RunningDoor> doors(2);
  doors[0].node = 1;
  doors[0].process = 5;
  doors[0].status = {1, "\x1b[2J\x1b]0;x\x07", 9, "\x1b[31mtyping\x7f\r"};
  doors[1].node = 2;
  doors[1].process = 6;
  doors[1].problem = "refused: \x1b[8m\x08";
  const std::string list = host::FormatDoorList(doors, "/run/x");
  EXPECT_EQ(list.find('\x1b'), std::string::npos) << list;
  EXPECT_NE(list.find("   1        5  \u2190[2J\u2190]0;x\u2022                    9  "
                      "\u2190[31mtyping\u2302\u266a\n"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("(refused: \u2190[8m\u25d8)"), std::string::npos) << list;
}

TEST(MonitorList, SocketNamesGiveTheNode) {
  EXPECT_EQ(host::MonitorSocketName(7, 1234), "node7.1234");
  long process = 0;
  EXPECT_EQ(host::NodeOfMonitorSocket("node7.1234", &process), 7);
  EXPECT_EQ(process, 1234);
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
  EXPECT_TRUE(host::FindRunningDoors({folder}, std::chrono::milliseconds(100)).doors.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  std::filesystem::remove_all(folder);
}

TEST(MonitorFolder, TheSettingElseBothDefaults) {
  const std::string temporary = "/tmp/quips-monitor-" + std::to_string(geteuid());
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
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
  // One the sysop made for TQ_MONITOR that others may read and enter is made owner-only too.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  ASSERT_TRUE(host::PrepareMonitorFolder(folder, error)) << error;
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(host::PrepareMonitorFolder(folder, error));
  EXPECT_EQ(error, "The monitor folder ( " + folder + " ) is refused: others may write to it.");
  fs::create_directory_symlink(pattern, folder + "-link");
  EXPECT_FALSE(host::PrepareMonitorFolder(folder + "-link", error));
  EXPECT_EQ(error, "The monitor folder ( " + folder + "-link ) is refused: it is a symbolic link.");
  if (geteuid() == 0) {
    fs::permissions(folder, fs::perms::others_write, fs::perm_options::remove);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(host::PrepareMonitorFolder(folder, error));
    EXPECT_EQ(error, "The monitor folder ( " + folder +
                         " ) is refused: it belongs to user 65534, not to user 0.");
  }
  fs::remove_all(pattern);
}

// The one rule, for the door (the user it runs as) and for root's monitor (any owner).
TEST(MonitorFolder, TrustedOnlyAsAnOwnFolderNoOneElseMayWriteTo) {
  struct Case {
    std::string folder;
    mode_t mode;
    uid_t owner;
    std::optional<uid_t> user;
    std::string why;
  };
  const Case cases[] = {
      {"/srv/m", S_IFDIR | 0700, 1000, 1000, ""},
      {"/srv/m", S_IFDIR | 0755, 1000, 1000, ""},
      {"/srv/m", S_IFDIR | 0700, 1001, 1000, "it belongs to user 1001, not to user 1000"},
      {"/srv/m", S_IFDIR | 0770, 1000, 1000, "others may write to it"},
      {"/srv/m", S_IFDIR | 0777, 1000, 1000, "others may write to it"},
      {"/srv/m", S_IFDIR | 01777, 1000, 1000, "others may write to it"},
      {"/srv/m", S_IFLNK | 0777, 1000, 1000, "it is a symbolic link"},
      {"/srv/m", S_IFREG | 0600, 1000, 1000, "it is not a folder"},
      {"/srv/m", S_IFSOCK | 0600, 1000, 1000, "it is not a folder"},
      {"/srv/m", S_IFDIR | 0700, 1001, std::nullopt, ""},
      {"/srv/m", S_IFDIR | 0777, 1001, std::nullopt, "others may write to it"},
      {"/tmp/quips-monitor-1000", S_IFDIR | 0700, 1000, 1000, ""},
      {"/tmp/quips-monitor-1000", S_IFDIR | 0700, 1000, std::nullopt, ""},
      {"/tmp/quips-monitor-1000", S_IFDIR | 0777, 1001, 1000,
       "it belongs to user 1001, not to user 1000 it is named for"},
      {"/tmp/quips-monitor-1000", S_IFDIR | 0700, 1001, std::nullopt,
       "it belongs to user 1001, not to user 1000 it is named for"},
      {"/tmp/quips-monitor-1000", S_IFDIR | 0700, 0, std::nullopt,
       "it belongs to user 0, not to user 1000 it is named for"},
      {"/tmp/quips-monitor-1000x", S_IFDIR | 0700, 1001, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    struct stat info {};
    info.st_mode = c.mode;
    info.st_uid = c.owner;
    EXPECT_EQ(host::MonitorFolderDistrust(c.folder, info, c.user), c.why)
        << c.folder << " " << std::oct << c.mode << std::dec << " " << c.owner;
  }
  EXPECT_EQ(host::MonitorFolderRefusal("/srv/m", "others may write to it"),
            "The monitor folder ( /srv/m ) is refused: others may write to it.");
  EXPECT_EQ(host::MonitorFolderRefusal("/tmp/quips-monitor-1000", "it is a symbolic link"),
            "The monitor folder ( /tmp/quips-monitor-1000 ) is refused: it is a symbolic link. "
            "Another user may have made it first: give the doors and the monitor TQ_MONITOR set "
            "to a folder of your own, or XDG_RUNTIME_DIR (your runtime folder, such as "
            "/run/user/1000).");
}

}  // namespace
