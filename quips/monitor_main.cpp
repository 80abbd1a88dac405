// The sysop's monitor: lists the running doors, or attaches to one node's screen and keyboard.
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
    "Usage: quips-monitor               lists the running doors\n"
    "       quips-monitor NODE          attaches to the door on that node\n"
    "       quips-monitor NODE.PROCESS  attaches to that one of two doors on a node\n"
    "       quips-monitor --help        shows this; more in quips-monitor(1)\n"
    "A door waiting for its caller is node 0 until the caller comes. The doors\n"
    "are in TQ_MONITOR, else in $XDG_RUNTIME_DIR/quips-monitor and\n"
    "/tmp/quips-monitor-UID; a folder or socket of another user is refused.\n"
    "Exit code: 0 listed or attached, 1 not attached, 2 a wrong argument.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

template <typename Number>
bool WholeNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// "3" or "3.4321": the node, and the process when one is named.
bool ParseWanted(const std::string& text, int& node, long& process) {
  const std::size_t dot = text.find('.');
  process = -1;
  if (!WholeNumber(std::string_view(text).substr(0, dot), node)) return false;
  return dot == std::string::npos || WholeNumber(std::string_view(text).substr(dot + 1), process);
}

std::string DoorNumber(const host::RunningDoor& door) {
  return std::to_string(door.node) + "." + std::to_string(door.process);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const host::HostSettings settings = host::ReadHostSettings();
  const host::DoorSearch found =
      host::FindRunningDoors(host::MonitorFolders(settings), kAnswerWait);
  for (const std::string& refusal : found.refusals) std::fprintf(stderr, "%s\n", refusal.c_str());
  const std::string& where = found.where;
  if (argc == 1) {
    std::fputs(host::FormatDoorList(found.doors, where).c_str(), stdout);
    return 0;
  }
  int node = -1;
  long process = -1;
  if (argc > 2 || !ParseWanted(argv[1], node, process)) return Usage();
  std::vector<host::RunningDoor> candidates;
  for (const host::RunningDoor& door : found.doors) {
    if (door.node == node && (process < 0 || door.process == process)) candidates.push_back(door);
  }
  if (candidates.empty()) {
    if (process < 0) {
      std::fprintf(stderr, "No door is running on node %d%s.\n", node, host::Where(where).c_str());
    } else {
      std::fprintf(stderr, "No door %d.%ld is running%s.\n", node, process,
                   host::Where(where).c_str());
    }
    return 1;
  }
  if (candidates.size() > 1) {
    std::string numbers;
    for (const host::RunningDoor& door : candidates)
      numbers += (numbers.empty() ? "" : ", ") + DoorNumber(door);
    std::fprintf(stderr,
                 "More than one door runs on node %d ( %s ): attach to one by its number, as "
                 "quips-monitor %s.\n",
                 node, numbers.c_str(), DoorNumber(candidates.front()).c_str());
    return 1;
  }
  const std::string label =
      "node " + (process < 0 ? std::to_string(node) : DoorNumber(candidates.front()));
  return host::AttachMonitor(candidates.front(), label);
}
