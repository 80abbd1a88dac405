// The sysop's monitor of a door: lists the door's running copies, or attaches to one node's
// screen and keyboard.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "kit/entry/door_entry.h"
#include "kit/entry/door_texts.h"
#include "platform/host/base/door_name.h"
#include "platform/host/base/settings.h"
#include "platform/host/monitor/monitor_client.h"
#include "platform/host/monitor/monitor_folder.h"
#include "platform/host/monitor/monitor_listing.h"

namespace kit {

namespace {

constexpr auto kAnswerWait = std::chrono::seconds(1);

// Accepts text only when all of it is a number of zero or more. from_chars takes no leading blank
// or "+", reports an error for empty or overflowing text, and stops at the first foreign
// character, so "12x" fails because end falls short. "-1" parses but fails the last test, with
// value already changed.
template <typename Number>
bool WholeNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// "3" or "3.4321": the node, and the process when one is named.
bool ParseWanted(const std::string& text, int& node, long& process) {
  const std::size_t dot = text.find('.');
  // -1 stands for no process named; WholeNumber accepts no negative, so typed text cannot be
  // mistaken for it.
  process = -1;
  if (!WholeNumber(std::string_view(text).substr(0, dot), node)) return false;
  // The dot test guards the substr: npos + 1 wraps to 0 and would read the node again as the
  // process. "3." fails on its empty process, "3.4.5" on the second dot.
  return dot == std::string::npos || WholeNumber(std::string_view(text).substr(dot + 1), process);
}

std::string DoorNumber(const host::RunningDoor& door) {
  return std::to_string(door.node) + "." + std::to_string(door.process);
}

}  // namespace

int RunMonitor(int argc, char** argv, const DoorIdentity& door) {
  if (const std::string problem = DoorNameProblem(door.name); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  const std::string usage = MonitorUsage(door);
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  // Set before the folder search, because MonitorFolders is not handed the DoorIdentity.
  host::SetDoorName(door.name);
  const host::HostSettings settings = host::ReadHostSettings();
  const host::DoorSearch found =
      host::FindRunningDoors(host::MonitorFolders(settings), kAnswerWait);
  // Refusals go to standard error, which keeps the list on standard output clear of them.
  for (const std::string& refusal : found.refusals) std::fprintf(stderr, "%s\n", refusal.c_str());
  const std::string& where = found.where;
  if (argc == 1) {
    std::fputs(host::FormatDoorList(found.doors, where).c_str(), stdout);
    return 0;
  }
  int node = -1;
  long process = -1;
  // The search has already run by now, so a wrong argument is answered after any refusals.
  if (argc > 2 || !ParseWanted(argv[1], node, process)) {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  std::vector<host::RunningDoor> candidates;
  for (const host::RunningDoor& running : found.doors) {
    // A node alone matches each process on it; a named process must match too.
    if (running.node == node && (process < 0 || running.process == process))
      candidates.push_back(running);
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
  // Two doors can share a node, and choosing one silently could attach to the wrong screen. The
  // message lists them, as "3.4321, 3.4400", and offers the first as its example.
  if (candidates.size() > 1) {
    std::string numbers;
    for (const host::RunningDoor& running : candidates)
      numbers += (numbers.empty() ? "" : ", ") + DoorNumber(running);
    std::fprintf(stderr,
                 "More than one door runs on node %d ( %s ): attach to one by its number, as "
                 "%s %s.\n",
                 node, numbers.c_str(), host::MonitorProgramName().c_str(),
                 DoorNumber(candidates.front()).c_str());
    return 1;
  }
  // The label repeats what was asked for: "node 3", or "node 3.4321" when the process was named.
  const std::string label =
      "node " + (process < 0 ? std::to_string(node) : DoorNumber(candidates.front()));
  return host::AttachMonitor(candidates.front(), label);
}

}  // namespace kit
