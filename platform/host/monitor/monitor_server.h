#pragma once

#include "platform/host/base/settings.h"
#include "platform/host/monitor/monitor_protocol.h"

namespace host {

// Every running door listens for the sysop's monitor on a Unix-domain socket of its own in the
// monitor folder, whether its console is a terminal or headless. Only the door's own user and
// root get in, checked on each connection. An attached monitor sees the local screen as the
// console does and types on the local keyboard; nothing else it sends is taken. Until one
// attaches the door pays for the listening socket alone.

// Starts listening; when the folder or the socket cannot be had, one line on the console says
// why and the door goes on without.
void OpenMonitorServer(const HostSettings& settings);

// What the door reports for the monitor's list; a new node renames the socket.
void SetDoorStatus(const DoorStatus& status);

// After the event wait: takes new monitors, the keys of attached ones, drops the ones gone.
void ServeMonitors();

// Sends attached monitors what changed on the screen; the door calls it before it sleeps.
void FlushMonitorScreens();
// Whether any monitor is attached (the door then wakes once a second to serve it).
bool MonitorsAttached();

// Sends every attached monitor the last screen and the door's end, and removes the socket.
void CloseMonitorServer();

// The socket's path, empty when the door is not listening.
const std::string& MonitorSocketPath();

}  // namespace host
