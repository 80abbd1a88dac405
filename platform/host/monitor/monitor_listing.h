#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/host/monitor/monitor_protocol.h"

namespace host {

// A door found in the monitor folder.
struct RunningDoor {
  std::string socket;  // the path of its monitor socket
  int node = 0;        // from the socket's name
  long process = 0;    // from the socket's name
  uid_t owner = 0;     // the folder's owner, the only user a door there may run as
  DoorStatus status;
  std::string problem;  // why it gave no status (it refused, it did not answer)
};

// What a look through the monitor folders found.
struct DoorSearch {
  std::vector<RunningDoor> doors;     // lowest node first
  std::vector<std::string> refusals;  // one line for each folder or socket not trusted
  std::string where;                  // the folders looked in, for the sysop
};

// Connects to a door's monitor socket without waiting on a door that is busy, and keeps the
// connection only when the process listening there runs as `owner`. -1 otherwise: with
// `refusal` the line that says whose process it is, else with errno.
int ConnectMonitorSocket(const std::string& path, uid_t owner, std::string& refusal);

// Asks every door in the folders it trusts for its status. A socket no door listens on any
// more (its door was killed) is removed when it is this user's.
DoorSearch FindRunningDoors(const std::vector<std::string>& folders,
                            std::chrono::milliseconds answer_wait);

// " ( folders )" after a sentence that says what was found there; empty when it looked nowhere.
std::string Where(const std::string& folders);

// The doors as the monitor prints them: a heading, one row each, how to attach and detach;
// where it looked when there is none. What a door sent is shown with its control characters
// as the pictures the PC's screen shows for them, so that none acts on the sysop's terminal.
std::string FormatDoorList(const std::vector<RunningDoor>& doors, const std::string& where);

}  // namespace host
