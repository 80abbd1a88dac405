/*
 * Passes the caller's details and current activity to DOS as one report, built afresh from shared
 * state each time.
 */
#include "kit/supervision/task_report.h"

#include "kit/state/caller_record.h"
#include "platform/dos/task_status.h"

namespace kit {

void SetTaskActivity(const std::string& activity) {
  Task.Activity = activity;
  PublishTaskStatus();
}

void PublishTaskStatus() {
  dos::SetTaskStatus({Caller.NodeNumber, Caller.UserName, Caller.MinutesLeft, Task.Activity});
}

}  // namespace kit
