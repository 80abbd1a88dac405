#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/base/settings.h"

namespace host {

// The folder where running doors listen for the sysop's monitor: TQ_MONITOR, else
// NAME-monitor under $XDG_RUNTIME_DIR, else /tmp/NAME-monitor-<uid>, NAME the door's
// (door_name.h).
std::string MonitorFolder(const HostSettings& settings);

// Where the monitor looks: TQ_MONITOR alone when it is set, else both defaults, since a board
// may run its doors without the login session that gives the sysop's shell XDG_RUNTIME_DIR.
std::vector<std::string> MonitorFolders(const HostSettings& settings);

// The one rule for a folder that holds doors' sockets, for the doors and the monitor alike.
// Another user who could put a socket in a door's place could show the sysop a screen of their
// own and read every key typed at it, so the folder must be a directory, not a symbolic link,
// that neither its group nor others may write to, owned by `user` (none given: by anyone, for
// root's monitor, which then watches the doors of the folder's owner); and a temporary-folder
// default named for a user must belong to that user. `info` is the folder's lstat. Returns why
// the folder is not to be trusted ("it belongs to user 1001, not to user 1000"), empty when it
// is.
std::string MonitorFolderDistrust(const std::string& folder, const struct stat& info,
                                  std::optional<uid_t> user);

// The one line that refuses a folder: its path and why, and for a temporary-folder default what
// to do instead.
std::string MonitorFolderRefusal(const std::string& folder, const std::string& why);

// The door's side: makes the folder owner-only when it is missing, and an existing one of this
// user that others may read or enter owner-only too. false with the refusal line when the
// folder is not to be trusted or cannot be made.
bool PrepareMonitorFolder(const std::string& folder, std::string& error);

// The monitor's side, before it looks inside: true with `owner` the user whose doors may listen
// there. false with `refusal` empty when there is no such folder (no door has run there), else
// with the refusal line.
bool CheckWatchedFolder(const std::string& folder, uid_t& owner, std::string& refusal);

// The socket's file name for a door on this node: the node and the process, so two doors on
// one node (a board's mistake, or a test) each have their own.
std::string MonitorSocketName(int node, long process);
// The node a socket's file name stands for, and its process; -1 for a name of another kind.
int NodeOfMonitorSocket(const std::string& name, long* process = nullptr);

}  // namespace host
