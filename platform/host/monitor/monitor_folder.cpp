/*
 * Chooses the folder where doors and the monitor meet, and decides whether it may be used. The
 * door's side creates the folder and tightens its mode, while the monitor's side only inspects it
 * and reports its owner. Both judge it with MonitorFolderDistrust and word the result with
 * MonitorFolderRefusal, so one rule holds at both ends. Socket file names carry the node and the
 * process, and the function that reads them accepts the form that its counterpart writes.
 */
#include "platform/host/monitor/monitor_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/host/base/door_name.h"

namespace host {

namespace {

std::string TemporaryPrefix() { return "/tmp/" + MonitorProgramName() + "-"; }

std::string TemporaryFolder() { return TemporaryPrefix() + std::to_string(geteuid()); }

// The user a temporary-folder default is named for; none for any other folder.
std::optional<uid_t> NamedFor(const std::string& folder) {
  const std::string prefix = TemporaryPrefix();
  if (!folder.starts_with(prefix) || folder.size() == prefix.size()) return std::nullopt;
  uid_t user = 0;
  const char* first = folder.data() + prefix.size();
  const char* last = folder.data() + folder.size();
  const auto [end, error] = std::from_chars(first, last, user);
  if (error != std::errc() || end != last) return std::nullopt;
  return user;
}

std::string User(uid_t user) { return "user " + std::to_string(user); }

}  // namespace

std::string MonitorFolder(const HostSettings& settings) {
  if (!settings.monitor_folder.empty()) return settings.monitor_folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An unset, empty or relative XDG_RUNTIME_DIR is passed over; a relative one would mean a
  // different folder for each working directory.
  if (runtime && *runtime == '/') return std::string(runtime) + "/" + MonitorProgramName();
  return TemporaryFolder();
}

std::vector<std::string> MonitorFolders(const HostSettings& settings) {
  std::vector<std::string> folders = {MonitorFolder(settings)};
  // Without a usable XDG_RUNTIME_DIR the first default already is the temporary folder, and adding
  // it again would list its doors twice.
  if (settings.monitor_folder.empty() && folders[0] != TemporaryFolder())
    folders.push_back(TemporaryFolder());
  return folders;
}

std::string MonitorFolderDistrust(const std::string& folder, const struct stat& info,
                                  std::optional<uid_t> user) {
  // A link shows up here only if info comes from lstat or from a descriptor opened without
  // following links.
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "it is not a folder";
  if (const std::optional<uid_t> named = NamedFor(folder); named && info.st_uid != *named)
    return "it belongs to " + User(info.st_uid) + ", not to " + User(*named) + " it is named for";
  if (user && info.st_uid != *user)
    return "it belongs to " + User(info.st_uid) + ", not to " + User(*user);
  // Mode 0770 or 0777 is refused, while 0755 passes: reading alone does not let others replace a
  // socket.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others may write to it";
  return "";
}

std::string MonitorFolderRefusal(const std::string& folder, const std::string& why) {
  std::string line = "The monitor folder ( " + folder + " ) is refused: " + why + ".";
  if (const std::optional<uid_t> named = NamedFor(folder))
    line +=
        " Another user may have made it first: give the doors and the monitor TQ_MONITOR "
        "set to a folder of your own, or XDG_RUNTIME_DIR (your runtime folder, such as "
        "/run/user/" +
        std::to_string(*named) + ").";
  return line;
}

bool PrepareMonitorFolder(const std::string& folder, std::string& error) {
  // An existing path is no error yet; whatever stands there goes through the checks below.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "The monitor folder ( " + folder + " ) cannot be made: " + std::strerror(errno);
    return false;
  }
  // Checked and changed through one descriptor, so that what is checked is what is changed.
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Saved because the lstat below may overwrite errno.
  const int open_error = errno;
  struct stat info {};
  std::string why;
  // When the open fails, lstat still finds out what is there, so that a symbolic link, which
  // O_NOFOLLOW rejects, is reported as a link and not as a bare open error.
  if (descriptor >= 0 ? fstat(descriptor, &info) != 0 : lstat(folder.c_str(), &info) != 0) {
    why = std::string("it cannot be opened: ") + std::strerror(errno);
  } else {
    why = MonitorFolderDistrust(folder, info, geteuid());
    // From here on an empty why implies an open descriptor, which the fchmod below relies on. That
    // step turns mode 0755 into 0700.
    if (why.empty() && descriptor < 0)
      why = std::string("it cannot be opened: ") + std::strerror(open_error);
  }
  // Nobody else has any business seeing which doors run, whatever the folder's mode was.
  if (why.empty() && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0 &&
      fchmod(descriptor, info.st_mode & 07700) != 0)
    why = std::string("it cannot be made owner-only: ") + std::strerror(errno);
  if (descriptor >= 0) close(descriptor);
  if (why.empty()) return true;
  error = MonitorFolderRefusal(folder, why);
  return false;
}

bool CheckWatchedFolder(const std::string& folder, uid_t& owner, std::string& refusal) {
  refusal.clear();
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    // A missing folder leaves refusal empty, which is how FindRunningDoors tells it from a refused
    // one.
    if (errno != ENOENT)
      refusal = "The monitor folder ( " + folder + " ) cannot be read: " + std::strerror(errno);
    return false;
  }
  // Root may watch any user's folder, so no owner is demanded of it; a folder named for a user
  // must still belong to that user.
  const uid_t user = geteuid();
  const std::string why =
      MonitorFolderDistrust(folder, info, user == 0 ? std::nullopt : std::optional(user));
  if (!why.empty()) {
    refusal = MonitorFolderRefusal(folder, why);
    return false;
  }
  // Reading is needed to list the folder, and search permission to reach the sockets in it.
  if (access(folder.c_str(), R_OK | X_OK) != 0) {
    refusal = "The monitor folder ( " + folder + " ) cannot be read: " + std::strerror(errno);
    return false;
  }
  owner = info.st_uid;
  return true;
}

// Node 3 and process 4242 give "node3.4242".
std::string MonitorSocketName(int node, long process) {
  return "node" + std::to_string(node) + "." + std::to_string(process);
}

int NodeOfMonitorSocket(const std::string& name, long* process) {
  if (!name.starts_with("node")) return -1;
  const std::size_t dot = name.find('.');
  // A dot at index 4 directly follows "node", so there is no number to read.
  if (dot == std::string::npos || dot == 4) return -1;
  int node = -1;
  const auto [end, error] = std::from_chars(name.data() + 4, name.data() + dot, node);
  if (error != std::errc() || end != name.data() + dot) return -1;
  long pid = 0;
  const auto [end2, error2] =
      std::from_chars(name.data() + dot + 1, name.data() + name.size(), pid);
  // Both numbers must fill their places entirely: "node3.42x" and "node3." are turned down, and
  // process is written only after the whole name has been accepted.
  if (error2 != std::errc() || end2 != name.data() + name.size()) return -1;
  if (process) *process = pid;
  return node;
}

}  // namespace host
