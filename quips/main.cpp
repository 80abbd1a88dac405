#include <csignal>
#include <string>
#include <vector>

#include "kit/startup/install_kit.h"
#include "kit/state/host_services.h"
#include "kit/supervision/hang_up_exit.h"
#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/host/attach_lines.h"
#include "platform/host/console.h"
#include "platform/host/monitor_server.h"
#include "platform/host/port_trace.h"
#include "platform/host/processors.h"
#include "platform/host/settings.h"
#include "platform/host/signals.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/text_colours.h"
#include "quips/quips_door.h"

namespace {

// An orderly end after a hang-up takes milliseconds; one still running after this long is stuck
// (a file system that does not answer, say) and never gets there.
constexpr unsigned kExitStallSeconds = 5;

// The signal handlers treat any signal after the first as "the orderly end is not getting
// there": they restore the terminal with async-signal-safe calls and leave with exit code 0.
// The watchdog, started by the first signal, sends itself that second signal.
void OnExitStall(int) { raise(SIGTERM); }

void InstallExitWatchdog() {
  struct sigaction action {};
  action.sa_handler = OnExitStall;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  host::SetExitWatchdog(kExitStallSeconds);
}

// A board may hang up at any moment, the first milliseconds included. The handlers go in
// before any library has initialised itself (the program's pre-initialisation runs first of
// all), and from then on a hang-up is noted and taken at the door's first polling point.
[[gnu::used,
  gnu::section(".preinit_array")]] void (*const kHandleHangUps)() = host::InstallSignalHandlers;

}  // namespace

int main(int argc, char** argv) {
  // Settings among the arguments are the board's placeholders filled in: taken out whole, with
  // their case, before the command line is upper-cased and searched for keywords.
  const host::SettingArguments arguments =
      host::TakeSettingArguments(std::vector<std::string>(argv + 1, argv + argc));
  const host::HostSettings settings = host::ReadHostSettings(arguments);
  machine::PowerOn({.monochrome = settings.monochrome, .processors = host::UsableProcessors()});
  dos::DosOptions dos_options;
  dos_options.share_installed = settings.share;
  for (int i = 0; i < 26; ++i) dos_options.drive_roots[i] = settings.drive_roots[i];
  dos::InstallDos(dos_options);
  host::OpenConsole(settings);
  // Every way out restores the sysop's terminal; every wait of the door sleeps in the host.
  dos::AddEndHook(host::CloseConsole);
  dos::SetIdleWait(host::ConsoleIdleWait);
  InstallExitWatchdog();
  kit::InstallKit();
  // What the program did to its ports up to a hang-up is on disk even if the exit then stalls.
  kit::InstallHangUpExit(host::FlushPortTrace);
  if (const std::string& refused = arguments.error.empty() ? settings.error : arguments.error;
      !refused.empty()) {
    host::PlainMessage(refused, machine::kLightRed);
    host::CloseConsole();
    return 0;
  }

  std::string tail;
  for (std::size_t i = 0; i < arguments.rest.size(); ++i)
    tail += (i > 0 ? " " : "") + arguments.rest[i];
  dos::SetCommandTail(tail);
  kit::Host.DropFilePath = settings.drop_file;
  kit::Host.LineSet = host::ComLineSet;
  kit::Host.AttachInheritedLine = host::AttachInheritedLine;
  kit::Host.LineIsSerialDevice = host::ComLineIsSerialDevice;

  // A line that cannot be set up is reported when the door opens its port ("Error -9").
  host::AttachLines(settings);
  // Opened after the lines are attached, so the trace holds the program's accesses only.
  if (!settings.port_trace.empty()) {
    const std::string problem = host::OpenPortTrace(settings.port_trace);
    if (!problem.empty()) host::PlainMessage(problem, machine::kLightRed);
    dos::AddEndHook(host::FlushPortTrace);
  }
  for (const std::string& notice : host::CallerWaitNotices())
    host::PlainMessage(notice, machine::kLightGrey);
  if (!host::WaitForCallers()) {  // the sysop ended the door before anyone called
    host::CloseConsole();
    host::CloseLines();
    host::ClosePortTrace();
    return 0;
  }
  // From here the sysop can attach from another terminal, headless or not; the last frame
  // reaches the monitors before the door ends.
  host::OpenMonitorServer(settings);
  dos::AddEndHook(host::CloseMonitorServer);
  // The UARTs see the lines as they are now: a caller who connected while we waited has
  // carrier before the door opens its port.
  machine::Step();
  machine::StartMachineThread();

  int exit_code = 0;
  try {
    quips::RunQuipsDoor();
  } catch (const dos::ProgramEnded& end) {
    exit_code = end.exit_code;
  }
  // The thread stops, the lines go, terminals and inherited descriptors are as they were found.
  host::CloseLines();
  host::ClosePortTrace();
  return exit_code;
}
