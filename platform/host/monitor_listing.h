#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/host/monitor_protocol.h"

namespace host {

// A door found in the monitor folder.
struct RunningDoor {
  std::string socket;  // the path of its monitor socket
  int node = 0;        // from the socket's name
  DoorStatus status;
  std::string problem;  // why it gave no status (it refused, it did not answer)
};

// Connects to a door's monitor socket without waiting on a door that is busy; -1 with errno.
int ConnectMonitorSocket(const std::string& path);

// Asks every door in the folders for its status, lowest node first. A socket no door listens
// on any more (its door was killed) is removed when it is this user's.
std::vector<RunningDoor> ListRunningDoors(const std::vector<std::string>& folders,
                                          std::chrono::milliseconds answer_wait);

// The doors as the monitor prints them: a heading, one row each, how to attach and detach;
// where it looked when there is none.
std::string FormatDoorList(const std::vector<RunningDoor>& doors, const std::string& where);

}  // namespace host
