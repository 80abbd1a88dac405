#include "platform/host/waits/caller_wait.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/base/event_wait.h"
#include "platform/host/base/signals.h"
#include "platform/host/console/console.h"
#include "platform/host/lines/attach_lines.h"
#include "platform/host/monitor/monitor_server.h"
#include "platform/machine/bios.h"
#include "platform/machine/cpu.h"
#include "platform/machine/text_colours.h"

namespace host {

namespace {

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kCtrlC = 3;
constexpr auto kLongestSleep = std::chrono::seconds(1);

void Video(std::uint8_t function, std::uint8_t al, std::uint16_t bx, std::uint16_t cx,
           std::uint16_t dx) {
  machine::Regs regs;
  regs.set_ah(function);
  regs.set_al(al);
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  machine::Int(machine::kIntVideo, regs);
}

// The lines go on the PC's screen through the BIOS, as the power-on screen's light grey.
void ShowLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    for (const char c : line + "\r\n") Video(0x0E, static_cast<std::uint8_t>(c), 0, 0, 0);
  }
}

// Back to the blank screen of power-on, for the door's own start.
void ClearScreen() {
  Video(0x06, 0, 0x0700, 0, 24 << 8 | 79);
  Video(0x02, 0, 0, 0, 0);
}

// No key typed while nobody is on the line waits for the caller's first question: each is
// taken now, and ESC or Ctrl-C among them ends the wait.
bool StopKeyTyped() {
  bool stop = false;
  while (machine::KeyWaiting()) {
    machine::Regs regs;
    machine::Int(machine::kIntKeyboard, regs);
    const auto character = static_cast<std::uint8_t>(regs.ax & 0xFF);
    stop = stop || character == kEscape || character == kCtrlC;
  }
  return stop;
}

// Sleeps until a caller, a key, a monitor or a signal comes; false once the wait is to end.
bool WaitOnce() {
  // Taking a caller closes its listener: the descriptors are watched for one sleep at a time.
  const std::vector<int> listeners = CallerWaitDescriptors();
  for (const int descriptor : listeners) WatchDescriptor(descriptor);
  FlushMonitorScreens();
  const bool woken = WaitForEvent(kLongestSleep);
  for (const int descriptor : listeners) UnwatchDescriptor(descriptor);
  if (woken) ServeMonitors();
  PollConsoleKeys();
  return PendingSignal() == 0 && !StopKeyTyped();
}

}  // namespace

bool WaitForCallers() {
  const std::vector<std::string> notices = CallerWaitNotices();
  if (notices.empty()) return true;
  SetDoorStatus({0, "", 0, "waiting for a caller"});
  if (ConsoleHeadless()) {
    for (const std::string& notice : notices) PlainMessage(notice, machine::kLightGrey);
  }
  std::vector<std::string> screen = notices;
  screen.push_back("ESC or Ctrl-C ends the wait.");
  ShowLines(screen);
  RefreshConsole();
  bool waiting = true;
  while (waiting && !CallersArrived()) waiting = WaitOnce();
  if (!waiting) {
    for (const std::string& notice : notices)
      PlainMessage(notice + " ended before anyone called.", machine::kLightGrey);
    return false;
  }
  SetDoorStatus({0, "", 0, ""});
  ClearScreen();
  return true;
}

}  // namespace host
