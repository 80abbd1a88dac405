#pragma once

#include <string>

#include "kit/state/task_state.h"

namespace kit {

// Sets the activity and reports the door's status at once.
void SetTaskActivity(const std::string& activity);

// Reports the node, the caller's name, the minutes left and the activity to DOS's task list;
// the status rows call it whenever they are drawn.
void PublishTaskStatus();

}  // namespace kit
