#pragma once

#include <string>
#include <vector>

#include "platform/host/settings.h"

namespace host {

// The folder where running doors listen for the sysop's monitor: TQ_MONITOR, else
// quips-monitor under $XDG_RUNTIME_DIR, else /tmp/quips-monitor-<uid>.
std::string MonitorFolder(const HostSettings& settings);

// Where the monitor looks: TQ_MONITOR alone when it is set, else both defaults, since a board
// may run its doors without the login session that gives the sysop's shell XDG_RUNTIME_DIR.
std::vector<std::string> MonitorFolders(const HostSettings& settings);

// Makes the folder owner-only when it is missing. An existing one must be a directory of this
// user (not a link) that no one else can write to, since another user who could would be able
// to put a socket of their own in a door's place. false with the reason otherwise.
bool PrepareMonitorFolder(const std::string& folder, std::string& error);

// The socket's file name for a door on this node: the node and the process, so two doors on
// one node (a board's mistake, or a test) each have their own.
std::string MonitorSocketName(int node, long process);
// The node a socket's file name stands for; -1 for a name of another kind.
int NodeOfMonitorSocket(const std::string& name);

}  // namespace host
