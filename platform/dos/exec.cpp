#include "platform/dos/exec.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/host/base/signals.h"
#include "platform/host/console/console_handover.h"

extern char** environ;

namespace dos {

namespace {

constexpr std::uint16_t kErrorFileNotFound = 2;
constexpr std::uint16_t kErrorAccessDenied = 5;
constexpr std::uint16_t kErrorBadFormat = 11;

std::uint16_t DosErrorOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return kErrorAccessDenied;
    case ENOEXEC:
      return kErrorBadFormat;
    default:
      return kErrorFileNotFound;
  }
}

// While the program runs the door ignores the terminal's interrupt and quit keys, which reach
// every process in the foreground group: the sysop's Ctrl-C belongs to the program.
class TerminalSignalsIgnored {
 public:
  TerminalSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~TerminalSignalsIgnored() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
  TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

// The door has the terminal's foreground: the program can get a process group of its own and the
// foreground with it, so the terminal's keys signal only the program, not the door nor the board
// that started it. On a console that is not the door's controlling terminal it shares the door's.
bool DoorHasTheForeground(int descriptor) { return tcgetpgrp(descriptor) == getpgrp(); }

// The program gets the terminal as its standard input, output and error, no other descriptor
// of the door (the caller's line least of all), every signal at its default and none blocked.
int Spawn(const std::string& program, const host::ConsoleTerminal& terminal, bool own_group,
          pid_t& child) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, terminal.input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, terminal.output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, terminal.output, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  if (own_group) posix_spawn_file_actions_addtcsetpgrp_np(&actions, STDIN_FILENO);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (own_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, flags);

  std::string argument0 = program;
  char* argv[] = {argument0.data(), nullptr};
  const int error = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// A program stopped from the terminal (Ctrl-Z) is continued: the door has no job control that
// could bring it back later.
void WaitFor(pid_t child) {
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(child, &status, WUNTRACED);
    if (got < 0 && errno == EINTR) continue;
    if (got == child && WIFSTOPPED(status)) {
      kill(child, SIGCONT);
      continue;
    }
    return;
  }
}

// The foreground back to the door's group; the door is not in the foreground while it asks, so
// the terminal's stop signal for that is held off.
void TakeTheForegroundBack(int descriptor) {
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &stop, &before);
  tcsetpgrp(descriptor, getpgrp());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

std::string CommandInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/bin/sh";
}

std::uint16_t RunProgram(const std::string& program) {
  host::ConsoleTerminal terminal;
  if (program.empty()) return kErrorFileNotFound;
  if (!host::SuspendConsole(terminal)) return kErrorAccessDenied;
  std::uint16_t result = 0;
  {
    const TerminalSignalsIgnored ignored;
    const bool own_group = DoorHasTheForeground(terminal.input);
    pid_t child = 0;
    const int error = Spawn(program, terminal, own_group, child);
    if (error == 0) {
      // The sysop's program is waited for even after a hang-up.
      host::HoldExitWatchdog();
      WaitFor(child);
      host::ReleaseExitWatchdog();
    } else {
      result = DosErrorOf(error);
    }
    if (own_group) TakeTheForegroundBack(terminal.input);
  }
  host::ResumeConsole();
  return result;
}

}  // namespace dos
