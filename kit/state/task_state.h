#pragma once

#include <string>

namespace kit {

// What the caller is doing now, as a task list of the running doors shows it ("at the
// question", "in chat"): the application names its own steps, the kit its chat.
struct TaskState {
  std::string Activity;
};

extern TaskState Task;

}  // namespace kit
