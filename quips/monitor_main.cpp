// The sysop's monitor: lists the running doors, or attaches to one node's screen and keyboard.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/monitor_client.h"
#include "platform/host/monitor_folder.h"
#include "platform/host/monitor_listing.h"
#include "platform/host/settings.h"

namespace {

constexpr auto kAnswerWait = std::chrono::seconds(1);

constexpr char kUsage[] =
    "Usage: quips-monitor          lists the running doors\n"
    "       quips-monitor NODE     attaches to the door on that node\n"
    "       quips-monitor --help   shows this; more in quips-monitor(1)\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const host::HostSettings settings = host::ReadHostSettings();
  const std::vector<std::string> folders = host::MonitorFolders(settings);
  std::string where;
  for (const std::string& folder : folders) {
    // Another user's folder is closed to this one: say so rather than list nothing.
    if (access(folder.c_str(), R_OK | X_OK) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "The monitor folder ( %s ) cannot be read: %s\n", folder.c_str(),
                   std::strerror(errno));
      return 1;
    }
    where += (where.empty() ? "" : ", ") + folder;
  }
  const std::vector<host::RunningDoor> doors = host::ListRunningDoors(folders, kAnswerWait);
  if (argc == 1) {
    std::fputs(host::FormatDoorList(doors, where).c_str(), stdout);
    return 0;
  }
  const std::string wanted = argv[1];
  int node = -1;
  const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), node);
  if (argc > 2 || error != std::errc() || end != wanted.data() + wanted.size() || node < 0)
    return Usage();
  std::vector<host::RunningDoor> on_node;
  for (const host::RunningDoor& door : doors) {
    if (door.node == node) on_node.push_back(door);
  }
  if (on_node.empty()) {
    std::fprintf(stderr, "No door is running on node %d ( %s ).\n", node, where.c_str());
    return 1;
  }
  if (on_node.size() > 1) {
    std::fprintf(stderr, "More than one door runs on node %d; this one is attached: %s\n", node,
                 on_node.front().socket.c_str());
  }
  return host::AttachMonitor(on_node.front().socket, node);
}
