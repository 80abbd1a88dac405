/*
 * Finds running doors by the socket names in the given folders, asks each one for its status and
 * lays the answers out as a table. A name that parses leads to a connection, one request byte and
 * a reply read within a time limit. The doors are asked one after another, so a silent door adds
 * its full wait to the total. A door that gives no proper answer stays in the list with its
 * problem in place of its status.
 */
#include "platform/host/monitor_listing.h"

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

#include "platform/host/cp437.h"
#include "platform/host/monitor_folder.h"

namespace host {

namespace {

constexpr std::size_t kCallerWidth = 25;

std::string Padded(std::string text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string blanks(width - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

// The caller's name on the sysop's terminal, cut to its column by characters, not bytes.
std::string CallerColumn(const std::string& name) {
  // A code page 437 byte is one character, so the name is cut and measured before conversion; in
  // UTF-8 an accented letter takes more than one byte and would upset the padding.
  const std::string cut = name.substr(0, kCallerWidth);
  return Cp437ToUtf8(cut) + std::string(kCallerWidth - cut.size(), ' ');
}

// false when no door listens on the socket any more.
bool AskStatus(RunningDoor& door, std::chrono::milliseconds wait) {
  const int descriptor = ConnectMonitorSocket(door.socket);
  if (descriptor < 0) {
    door.problem = std::string("does not answer: ") + std::strerror(errno);
    // Only a refused connection means that nobody listens. Other errors, such as EAGAIN from a
    // full backlog, can come from a living door, whose socket must not be removed.
    return errno != ECONNREFUSED;
  }
  const char ask = static_cast<char>(kAskStatus);
  DoorScreen reply;
  if (send(descriptor, &ask, 1, MSG_NOSIGNAL) == 1) {
    // One deadline covers the whole reply, so a door that sends it in small pieces cannot stretch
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
  if (!reply.refusal.empty()) {
    door.problem = "refused: " + reply.refusal;
  } else if (!ParseStatusFields(reply.status, door.status)) {
    door.problem = "gave no status";
  }
  return true;
}

bool OwnSocket(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == geteuid();
}

void AskFolder(const std::string& folder, DIR* directory, std::chrono::milliseconds answer_wait,
               std::vector<RunningDoor>& doors) {
  while (const dirent* entry = readdir(directory)) {
    const int node = NodeOfMonitorSocket(entry->d_name);
    if (node < 0) continue;
    RunningDoor door;
    door.socket = folder + "/" + entry->d_name;
    door.node = node;
    // Both tests must hold before the unlink: a dead socket of another user stays on disk and is
    // listed with its problem.
    if (!AskStatus(door, answer_wait) && OwnSocket(door.socket)) {
      unlink(door.socket.c_str());
      continue;
    }
    doors.push_back(door);
  }
}

}  // namespace

int ConnectMonitorSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its closing zero: with the 108 bytes Linux gives sun_path, 107
  // characters still fit.
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) return -1;
  if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // close may change errno, and AskStatus decides from it whether the door is dead.
    const int error = errno;
    close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

std::vector<RunningDoor> ListRunningDoors(const std::vector<std::string>& folders,
                                          std::chrono::milliseconds answer_wait) {
  std::vector<RunningDoor> doors;
  for (const std::string& folder : folders) {
    DIR* directory = opendir(folder.c_str());
    if (!directory) continue;
    AskFolder(folder, directory, answer_wait, doors);
    closedir(directory);
  }
  std::sort(doors.begin(), doors.end(), [](const RunningDoor& a, const RunningDoor& b) {
    // The socket path breaks ties, so two doors on one node keep the same order from one listing
    // to the next.
    return a.node != b.node ? a.node < b.node : a.socket < b.socket;
  });
  return doors;
}

std::string FormatDoorList(const std::vector<RunningDoor>& doors, const std::string& where) {
  if (doors.empty()) return "No door is running ( " + where + " ).\n";
  std::string text = "Node  " + Padded("Caller", kCallerWidth, false) + "  Left  Where\n";
  for (const RunningDoor& door : doors) {
    text += Padded(std::to_string(door.node), 4, true) + "  ";
    if (!door.problem.empty()) {
      text += "(" + door.problem + ")\n";
      continue;
    }
    text += CallerColumn(door.status.caller) + "  " +
            Padded(std::to_string(door.status.minutes_left), 4, true) + "  " +
            door.status.activity + "\n";
  }
  text += "\nquips-monitor NODE attaches to a node's screen and keyboard; Ctrl-] detaches.\n";
  return text;
}

}  // namespace host
