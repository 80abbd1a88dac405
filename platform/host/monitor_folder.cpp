/*
 * Settles which directory holds the doors' monitor sockets, prepares it, and turns a node and
 * process into a socket name and back. MonitorFolder gives one folder, and MonitorFolders builds
 * on it to give the list to search. MonitorSocketName and NodeOfMonitorSocket must stay in step,
 * since a name the parser turns down counts as no door at all.
 */
#include "platform/host/monitor_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

std::string TemporaryFolder() { return "/tmp/quips-monitor-" + std::to_string(geteuid()); }

}  // namespace

std::string MonitorFolder(const HostSettings& settings) {
  if (!settings.monitor_folder.empty()) return settings.monitor_folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::string(runtime) + "/quips-monitor";
  return TemporaryFolder();
}

std::vector<std::string> MonitorFolders(const HostSettings& settings) {
  std::vector<std::string> folders = {MonitorFolder(settings)};
  // Without an absolute XDG_RUNTIME_DIR the first entry already is the temporary folder, and
  // adding it again would list its doors twice.
  if (settings.monitor_folder.empty() && folders[0] != TemporaryFolder())
    folders.push_back(TemporaryFolder());
  return folders;
}

bool PrepareMonitorFolder(const std::string& folder, std::string& error) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "The monitor folder ( " + folder + " ) cannot be made: " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // EEXIST above says only that the name is taken, so what stands there is checked here.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "The monitor folder ( " + folder + " ) is not a directory.";
    return false;
  }
  if (info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    error =
        "The monitor folder ( " + folder + " ) belongs to someone else or others may write to it.";
    return false;
  }
  return true;
}

std::string MonitorSocketName(int node, long process) {
  return "node" + std::to_string(node) + "." + std::to_string(process);
}

int NodeOfMonitorSocket(const std::string& name) {
  if (!name.starts_with("node")) return -1;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 4) return -1;
  int node = -1;
  const auto [end, error] = std::from_chars(name.data() + 4, name.data() + dot, node);
  // The digits must fill the whole part: node3.1200 gives 3, but node3.1200.new gives -1 because
  // the process number stops at the second dot.
  if (error != std::errc() || end != name.data() + dot) return -1;
  long process = 0;
  const auto [end2, error2] =
      std::from_chars(name.data() + dot + 1, name.data() + name.size(), process);
  if (error2 != std::errc() || end2 != name.data() + name.size()) return -1;
  return node;
}

}  // namespace host
