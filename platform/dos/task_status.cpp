#include "platform/dos/task_status.h"

#include "platform/host/monitor/monitor_server.h"

namespace dos {

void SetTaskStatus(const TaskStatus& status) {
  host::SetDoorStatus({status.node, status.caller, status.minutes_left, status.activity});
}

}  // namespace dos
