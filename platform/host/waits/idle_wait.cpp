#include "platform/host/waits/idle_wait.h"

#include <algorithm>
#include <chrono>

#include "platform/host/base/event_wait.h"
#include "platform/host/console/console.h"
#include "platform/host/console/console_state.h"
#include "platform/host/monitor/monitor_server.h"
#include "platform/machine/machine_thread.h"

namespace host {

void IdleWait(double seconds) {
  // Output the door handed over that has gathered for its caller leaves before the door sleeps.
  machine::SendGatheredOutput();
  RenderPendingConsole(false);
  FlushMonitorScreens();
  // An attached monitor is served once a second at least, so one that fell behind catches up.
  if (MonitorsAttached()) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto into_second = std::chrono::duration_cast<std::chrono::milliseconds>(now) % 1000;
    seconds = std::min(seconds, (1000 - into_second.count() + 1) / 1000.0);
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
      std::chrono::duration<double>(std::clamp(seconds, 0.0, 1e6)));
  if (WaitForEvent(wait)) ServeMonitors();
  PollConsoleKeys();
}

}  // namespace host
