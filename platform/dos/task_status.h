#pragma once

#include <string>

namespace dos {

// What a task list shows of this program while it runs: the node it serves, its caller, the
// minutes the caller has left and what the caller is doing. The program sets it whenever it
// changes; nothing inside the program reads it back.
struct TaskStatus {
  int node = 0;
  std::string caller;
  int minutes_left = 0;
  std::string activity;
};

void SetTaskStatus(const TaskStatus& status);

}  // namespace dos
