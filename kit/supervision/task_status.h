#pragma once

#include <string>

namespace kit {

// What the caller is doing now, as a task list of the running doors shows it ("at the
// question", "in chat"): the application names its own steps, the kit its chat.
struct TaskState {
  std::string Activity;
};

extern TaskState Task;

// Sets the activity and reports the door's status at once.
void SetTaskActivity(const std::string& activity);

// Reports the node, the caller's name, the minutes left and the activity to DOS's task list;
// the status rows call it whenever they are drawn.
void PublishTaskStatus();

}  // namespace kit
