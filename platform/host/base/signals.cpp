#include "platform/host/base/signals.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/host/base/event_wait.h"

namespace host {

namespace {

// Lock-free atomics, so the handler may touch them.
std::atomic<int> pending_signal{0};
std::atomic<int> signals_seen{0};
std::atomic<unsigned> watchdog_seconds{0};
std::atomic<bool> watchdog_held{false};
std::atomic<bool> watchdog_due{false};
unsigned watchdog_left = 0;  // of a watchdog running when it was held
bool installed = false;

// Filled while no signal can use it (armed is cleared first), read only by the handler.
std::atomic<bool> armed{false};
int restore_descriptor = -1;
termios restore_settings{};
char reset_bytes[256];
std::size_t reset_length = 0;

void OnSignal(int signal_number) {
  if (signals_seen.fetch_add(1) > 0) {
    if (armed) {
      tcsetattr(restore_descriptor, TCSANOW, &restore_settings);
      [[maybe_unused]] const ssize_t written = write(restore_descriptor, reset_bytes, reset_length);
    }
    _exit(0);
  }
  pending_signal = signal_number;
  if (const unsigned seconds = watchdog_seconds) {
    if (watchdog_held) {
      watchdog_due = true;
    } else {
      alarm(seconds);
    }
  }
  WakeEventWait();
}

}  // namespace

void InstallSignalHandlers() {
  if (installed) return;
  installed = true;
  PrepareEventWait();
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Block the other two while one runs, so the count cannot be torn.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = SA_RESTART;
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  // A mask inherited from whoever started us would keep the hang-up from us for good.
  sigprocmask(SIG_UNBLOCK, &action.sa_mask, nullptr);
}

void SetExitWatchdog(unsigned seconds) { watchdog_seconds = seconds; }

void HoldExitWatchdog() {
  watchdog_held = true;
  watchdog_left = alarm(0);
}

void ReleaseExitWatchdog() {
  watchdog_held = false;
  if (watchdog_due.exchange(false)) {
    alarm(watchdog_seconds);
  } else if (watchdog_left != 0) {
    alarm(watchdog_left);
  }
  watchdog_left = 0;
}

int PendingSignal() { return pending_signal; }

int TakePendingSignal() { return pending_signal.exchange(0); }

void ArmTerminalRestore(int descriptor, const termios& saved, std::string_view reset) {
  armed = false;
  restore_descriptor = descriptor;
  restore_settings = saved;
  reset_length = std::min(reset.size(), sizeof reset_bytes);
  std::memcpy(reset_bytes, reset.data(), reset_length);
  armed = true;
}

void DisarmTerminalRestore() { armed = false; }

void ResetSignals() {
  pending_signal = 0;
  signals_seen = 0;
}

}  // namespace host
