/*
 * Finds the running doors by their sockets, asks each for its status and formats the answers as a
 * table. FindRunningDoors checks each folder before opening it, then AskFolder takes the node and
 * process from each socket's name and AskStatus connects, sends one byte and waits for the reply.
 * Connecting goes through ConnectMonitorSocket, which verifies the listening process's user before
 * a request is sent. A door that fails to answer properly stays in the list with its problem,
 * while a distrusted folder or socket becomes a refusal line.
 */
#include "platform/host/monitor/monitor_listing.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/host/base/cp437.h"
#include "platform/host/base/door_name.h"
#include "platform/host/monitor/monitor_folder.h"

namespace host {

namespace {

constexpr std::size_t kCallerWidth = 25;

// Counts bytes and does not cut: longer text comes back whole and pushes the rest of its row to
// the right.
std::string Padded(std::string text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string blanks(width - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

// The caller's name on the sysop's terminal, cut to its column by characters, not bytes.
std::string CallerColumn(const std::string& name) {
  // The name has one byte per character until it is converted, so it is cut and measured first. A
  // 10-character name gets 15 blanks even if its UTF-8 form takes more than 10 bytes.
  const std::string cut = name.substr(0, kCallerWidth);
  return Cp437GlyphsToUtf8(cut) + std::string(kCallerWidth - cut.size(), ' ');
}

// false when no door listens on the socket any more.
bool AskStatus(RunningDoor& door, std::chrono::milliseconds wait, std::string& refusal) {
  const int descriptor = ConnectMonitorSocket(door.socket, door.owner, refusal);
  if (descriptor < 0) {
    // A refused socket still has a listener, so it must not be reported as abandoned; AskFolder
    // records the refusal.
    if (!refusal.empty()) return true;
    door.problem = std::string("does not answer: ") + std::strerror(errno);
    // Connection refused is the one error that means no listener; after others, such as a full
    // queue, the door may still be running.
    return errno != ECONNREFUSED;
  }
  const char ask = static_cast<char>(kAskStatus);
  DoorScreen reply;
  if (send(descriptor, &ask, 1, MSG_NOSIGNAL) == 1) {
    // The deadline covers the whole reply, so a door that sends it in small pieces cannot stretch
    // the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (reply.status.empty() && reply.refusal.empty() && !reply.broken) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{descriptor, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
      char bytes[512];
      const ssize_t n = recv(descriptor, bytes, sizeof bytes, 0);
      if (n <= 0) break;
      ReadDoorMessages(reply, std::string_view(bytes, static_cast<std::size_t>(n)));
    }
  }
  close(descriptor);
  // With no reply at all both strings are empty, parsing fails and the door is listed as giving no
  // status.
  if (!reply.refusal.empty()) {
    door.problem = "refused: " + reply.refusal;
  } else if (!ParseStatusFields(reply.status, door.status)) {
    door.problem = "gave no status";
  }
  return true;
}

bool OwnSocket(const std::string& path) {
  struct stat info {};
  // lstat keeps a symbolic link from passing for a socket; the type and the owner are both checked
  // before AskFolder unlinks the path.
  return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == geteuid();
}

void AskFolder(const std::string& folder, uid_t owner, DIR* directory,
               std::chrono::milliseconds answer_wait, DoorSearch& found) {
  while (const dirent* entry = readdir(directory)) {
    RunningDoor door;
    door.node = NodeOfMonitorSocket(entry->d_name, &door.process);
    // Skips "." and ".." along with other names that are not door sockets.
    if (door.node < 0) continue;
    door.socket = folder + "/" + entry->d_name;
    door.owner = owner;
    std::string refusal;
    // A dead socket of another user is left in place, and its door is listed with the connection
    // error.
    if (!AskStatus(door, answer_wait, refusal) && OwnSocket(door.socket)) {
      unlink(door.socket.c_str());
      continue;
    }
    if (!refusal.empty()) {
      found.refusals.push_back(refusal);
      continue;
    }
    found.doors.push_back(door);
  }
}

// A door that has no caller yet (it waits for one) has no node either.
bool HasCaller(const RunningDoor& door) {
  // A door with a problem counts as having a caller, so that its row shows the node from the
  // socket's name and not a dash.
  return !door.problem.empty() || door.node != 0 || !door.status.caller.empty();
}

}  // namespace

std::string Where(const std::string& folders) {
  return folders.empty() ? "" : " ( " + folders + " )";
}

int ConnectMonitorSocket(const std::string& path, uid_t owner, std::string& refusal) {
  refusal.clear();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its closing zero byte, which the copy below includes; a longer one
  // fails here and is not cut short to name some other socket.
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Nonblocking, so that connecting to a door with a full queue fails at once instead of waiting.
  const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) return -1;
  if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // close may change errno, which callers read for the reason.
    const int error = errno;
    close(descriptor);
    errno = error;
    return -1;
  }
  // Whoever listens hears nothing, not even the request, unless it is a door of the owner's.
  ucred peer{};
  socklen_t size = sizeof peer;
  const bool known = getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
  if (!known || peer.uid != owner) {
    refusal = "The door socket ( " + path + " ) is refused: " +
              (known ? "a process of user " + std::to_string(peer.uid) +
                           " listens on it, not one of user " + std::to_string(owner) +
                           ", who owns the folder."
                     : std::string("whose process listens on it is unknown: ") +
                           std::strerror(errno) + ".");
    close(descriptor);
    // Set after close, so that callers who look at errno find a fitting error beside the refusal
    // line.
    errno = EPERM;
    return -1;
  }
  return descriptor;
}

DoorSearch FindRunningDoors(const std::vector<std::string>& folders,
                            std::chrono::milliseconds answer_wait) {
  DoorSearch found;
  for (const std::string& folder : folders) {
    uid_t owner = 0;
    std::string refusal;
    const bool trusted = CheckWatchedFolder(folder, owner, refusal);
    if (!refusal.empty()) {
      found.refusals.push_back(refusal);
      continue;
    }
    // A folder that does not exist is named too, so that "No door is running" tells everywhere the
    // search went; refused folders have their own lines.
    found.where += (found.where.empty() ? "" : ", ") + folder;
    if (!trusted) continue;  // there is no such folder: no door has run there
    DIR* directory = opendir(folder.c_str());
    if (!directory) continue;
    AskFolder(folder, owner, directory, answer_wait, found);
    closedir(directory);
  }
  // Doors on the same node are ordered by process, which keeps the list steady whatever order
  // readdir returns.
  std::sort(found.doors.begin(), found.doors.end(), [](const RunningDoor& a, const RunningDoor& b) {
    return a.node != b.node ? a.node < b.node : a.process < b.process;
  });
  return found;
}

std::string FormatDoorList(const std::vector<RunningDoor>& doors, const std::string& where) {
  if (doors.empty()) return "No door is running" + Where(where) + ".\n";
  std::string text = "Node  Process  " + Padded("Caller", kCallerWidth, false) + "  Left  Where\n";
  // Counts the doors per node for the closing hints; waiting doors are left out, since they hold
  // no node yet.
  std::map<int, int> on_node;
  for (const RunningDoor& door : doors) {
    const bool called = HasCaller(door);
    if (called) ++on_node[door.node];
    text += Padded(called ? std::to_string(door.node) : "-", 4, true) + "  " +
            Padded(std::to_string(door.process), 7, true) + "  ";
    if (!door.problem.empty()) {
      text += "(" + Cp437GlyphsToUtf8(door.problem) + ")\n";
      continue;
    }
    text += CallerColumn(door.status.caller) + "  " +
            Padded(called ? std::to_string(door.status.minutes_left) : "", 4, true) + "  " +
            Cp437GlyphsToUtf8(door.status.activity) + "\n";
  }
  const std::string monitor = MonitorProgramName();
  text += "\n" + monitor + " NODE attaches to a node's screen and keyboard; Ctrl-] detaches.\n";
  // Two doors on node 3 bring up one hint with "3.PROCESS", because the node alone would not tell
  // them apart.
  for (const auto& [node, count] : on_node) {
    if (count > 1)
      text += "More than one door runs on node " + std::to_string(node) + ": " + monitor + " " +
              std::to_string(node) + ".PROCESS attaches to one of them.\n";
  }
  return text;
}

}  // namespace host
