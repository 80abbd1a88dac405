// The world a door runs in, and the one place that wires the host's parts (its settings, the
// console, the lines, the port trace, the monitor, the signals) into the machine, DOS and the kit.
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "kit/entry/door_entry.h"
#include "kit/entry/door_texts.h"
#include "kit/startup/command_line.h"
#include "kit/startup/door_configuration.h"
#include "kit/startup/install_kit.h"
#include "kit/state/host_services.h"
#include "kit/supervision/door_exit.h"
#include "kit/supervision/hang_up_exit.h"
#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/host/base/door_name.h"
#include "platform/host/base/port_trace.h"
#include "platform/host/base/processors.h"
#include "platform/host/base/settings.h"
#include "platform/host/base/signals.h"
#include "platform/host/console/console.h"
#include "platform/host/lines/attach_lines.h"
#include "platform/host/monitor/monitor_server.h"
#include "platform/host/waits/caller_wait.h"
#include "platform/host/waits/idle_wait.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/text_colours.h"

namespace kit {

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
// all), and from then on a hang-up is noted and taken at the door's first polling point. In
// this file, so that every program that calls RunDoor links it.
[[gnu::used,
  gnu::section(".preinit_array")]] void (*const kHandleHangUps)() = host::InstallSignalHandlers;

// The PC and its DOS as the settings have them.
void StartMachine(const host::HostSettings& settings) {
  machine::PowerOn({.monochrome = settings.monochrome, .processors = host::UsableProcessors()});
  dos::DosOptions dos_options;
  dos_options.share_installed = settings.share;
  for (int i = 0; i < 26; ++i) dos_options.drive_roots[i] = settings.drive_roots[i];
  dos::InstallDos(dos_options);
}

// The door configuration file's lines after the fourth hold the sysop's settings too. The file
// is found as start-up finds it, by the name the command line gives, through the drives the
// environment maps; its own lines cannot move the drive it is on, since a second value for a
// drive stops the door.
host::ConfiguredSettings SettingsOfConfiguration(const host::SettingArguments& arguments,
                                                 const std::string& tail) {
  StartMachine(host::ReadHostSettings(arguments));
  const std::string name = ParseCommandLine(NormaliseCommandLine(tail)).ConfigurationName;
  return host::ReadConfiguredSettings(ReadConfigurationLaterLines(name), name);
}

}  // namespace

int RunDoor(int argc, char** argv, const DoorIdentity& door, void (*visit)()) {
  if (const std::string problem = DoorNameProblem(door.name); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 0;
  }
  // Asked for help or the version, the door answers before it reads anything, its settings
  // included: a sysop can ask on any machine, whatever its environment.
  if (argc > 1) {
    if (const std::optional<std::string> answer = HelpOrVersion(door, argv[1])) {
      std::fputs(answer->c_str(), stdout);
      return 0;
    }
  }
  host::SetDoorName(door.name);
  // Settings among the arguments are the board's placeholders filled in: taken out whole, with
  // their case, before the command line is upper-cased and searched for keywords.
  const host::SettingArguments arguments =
      host::TakeSettingArguments(std::vector<std::string>(argv + 1, argv + argc));
  std::string tail;
  for (std::size_t i = 0; i < arguments.rest.size(); ++i)
    tail += (i > 0 ? " " : "") + arguments.rest[i];
  const host::HostSettings settings =
      host::ReadHostSettings(arguments, SettingsOfConfiguration(arguments, tail));
  StartMachine(settings);
  host::OpenConsole(settings);
  // Every way out restores the sysop's terminal; every wait of the door sleeps in the host.
  dos::AddEndHook(host::CloseConsole);
  dos::SetIdleWait(host::IdleWait);
  InstallExitWatchdog();
  InstallKit();
  // What the program did to its ports up to a hang-up is on disk even if the exit then stalls.
  InstallHangUpExit(host::FlushPortTrace);
  // A setting the door cannot take stops it before anything is read or written.
  if (!settings.error.empty()) {
    host::PlainMessage(settings.error, machine::kLightRed);
    host::CloseConsole();
    return 0;
  }
  dos::SetCommandTail(tail);
  Host.DropFilePath = settings.drop_file;
  Host.LineSet = host::ComLineSet;
  Host.AttachInheritedLine = host::AttachInheritedLine;
  // A descriptor the drop file hands over may be the console's own terminal: the console lets
  // it go before it becomes the caller's line.
  host::SetHandOverHook(host::GiveUpConsoleOn);
  Host.LineIsSerialDevice = host::ComLineIsSerialDevice;

  // A line that cannot be set up is reported when the door opens its port ("Error -9").
  host::AttachLines(settings);
  // Opened after the lines are attached, so the trace holds the program's accesses only.
  if (!settings.port_trace.empty()) {
    const std::string problem = host::OpenPortTrace(settings.port_trace);
    if (!problem.empty()) host::PlainMessage(problem, machine::kLightRed);
    dos::AddEndHook(host::FlushPortTrace);
  }
  // From here the sysop can list and attach from another terminal, headless or not, the wait
  // for a caller included; the last frame reaches the monitors before the door ends.
  host::OpenMonitorServer(settings);
  dos::AddEndHook(host::CloseMonitorServer);
  if (!host::WaitForCallers()) {  // the sysop ended the door before anyone called
    host::CloseMonitorServer();
    host::CloseConsole();
    host::CloseLines();
    host::ClosePortTrace();
    return 0;
  }
  // The UARTs see the lines as they are now: a caller who connected while we waited has
  // carrier before the door opens its port.
  machine::Step();
  machine::StartMachineThread();

  int exit_code = 0;
  try {
    visit();
    CloseDoor();
  } catch (const dos::ProgramEnded& end) {
    exit_code = end.exit_code;
  }
  // The thread stops, the lines go, terminals and inherited descriptors are as they were found.
  host::CloseLines();
  host::ClosePortTrace();
  return exit_code;
}

}  // namespace kit
