#include <chrono>

#include "platform/host/console.h"
#include "platform/host/console_state.h"
#include "platform/host/event_wait.h"
#include "platform/host/monitor_server.h"

namespace host {

void ConsoleIdleWait() {
  RenderPendingConsole(false);
  FlushMonitorScreens();
  // The kit's clocks change with the wall clock's seconds: wake at the next one at the latest.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto into_second = std::chrono::duration_cast<std::chrono::milliseconds>(now) % 1000;
  if (WaitForEvent(std::chrono::milliseconds(1000) - into_second + std::chrono::milliseconds(1)))
    ServeMonitors();
  PollConsoleKeys();
}

}  // namespace host
