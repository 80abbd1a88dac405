// What the host names after the door: another door's monitor folder, monitor program and port
// trace are its own, and the rule for a temporary folder named for a user follows the name.
#include "platform/host/base/door_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/base/settings.h"
#include "platform/host/monitor/monitor_folder.h"
#include "platform/host/monitor/monitor_listing.h"

namespace {

class DoorName : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) runtime_ = runtime;
    host::SetDoorName("hello");
  }
  void TearDown() override {
    host::SetDoorName("quips");
    unsetenv("TQ_TRACE");
    if (runtime_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
  }
  std::string runtime_;
};

TEST_F(DoorName, TheMonitorFoldersAndTheTraceAreTheDoors) {
  const std::string temporary = "/tmp/hello-monitor-" + std::to_string(geteuid());
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(host::MonitorFolders(host::HostSettings{}),
            (std::vector<std::string>{"/run/user/7/hello-monitor", temporary}));
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(host::MonitorFolder(host::HostSettings{}), temporary);
  setenv("TQ_TRACE", "ports", 1);
  EXPECT_EQ(host::ReadHostSettings().port_trace, "hello-ports.trace");
}

TEST_F(DoorName, TheListingNamesTheDoorsMonitor) {
  std::vector<host::RunningDoor> doors(2);
  for (host::RunningDoor& door : doors) {
    door.node = 1;
    door.process = &door == &doors[0] ? 100 : 101;
    door.status = {1, "SAM CALLER", 42, "at the question"};
  }
  const std::string listing = host::FormatDoorList(doors, "/run/x");
  EXPECT_TRUE(listing.ends_with(
      "\nhello-monitor NODE attaches to a node's screen and keyboard; Ctrl-] detaches.\n"
      "More than one door runs on node 1: hello-monitor 1.PROCESS attaches to one of them.\n"))
      << listing;
}

// A temporary folder is trusted only from the user it is named for, under the door's own name;
// another door's folder there is a folder like any other.
TEST_F(DoorName, TheTemporaryFolderIsTheOneNamedForTheDoor) {
  struct stat info {};
  info.st_mode = S_IFDIR | 0700;
  info.st_uid = 1001;
  EXPECT_EQ(host::MonitorFolderDistrust("/tmp/hello-monitor-1000", info, std::nullopt),
            "it belongs to user 1001, not to user 1000 it is named for");
  EXPECT_EQ(host::MonitorFolderDistrust("/tmp/quips-monitor-1000", info, std::nullopt), "");
}

}  // namespace
