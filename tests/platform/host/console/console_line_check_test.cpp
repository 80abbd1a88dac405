#include "platform/host/console/console_line_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/host/console/console.h"
#include "platform/host/lines/attach_lines.h"
#include "platform/machine/machine.h"

namespace {

// Runs `check` in a child whose standard input and output and controlling terminal are the
// slave of a fresh pty, as a caller's terminal is when a board starts the door on it. Returns
// what the child wrote to its report pipe (the names it got wrong).
template <typename Check>
std::string OnCallersTerminal(Check check) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    int master = -1, slave = -1;
    char name[64] = "";
    if (setsid() < 0 || openpty(&master, &slave, name, nullptr, nullptr) != 0 ||
        ioctl(slave, TIOCSCTTY, 0) != 0)
      _exit(2);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    const std::string wrong = check(std::string(name));
    [[maybe_unused]] const ssize_t n = write(report[1], wrong.data(), wrong.size());
    _exit(0);
  }
  close(report[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += "child failed";
  return said;
}

TEST(ConsoleLineCheck, EveryNameOfTheCallersTerminalIsTheCallersLine) {
  const std::string wrong = OnCallersTerminal([](const std::string& own) {
    struct Case {
      std::string line;
      bool carries;
    };
    int other_master = -1, other_slave = -1;
    char other[64] = "";
    openpty(&other_master, &other_slave, other, nullptr, nullptr);
    const Case cases[] = {
        {"/dev/stdin", true},
        {"/dev/fd/0", true},
        {"/proc/self/fd/0", true},
        {"/dev/tty", true},
        {own, true},
        {own + ",paced", true},
        {"stdio", true},
        {"fd:0", true},
        {std::string(other), false},
        {"tcp:127.0.0.1:9", false},
        {"/dev/null", false},
        {"/nonexistent/tty", false},
        {"not a setting", false},
    };
    std::string wrong_names;
    for (const Case& c : cases) {
      host::HostSettings settings;
      settings.com_lines[2] = c.line;
      if (host::TerminalCarriesCaller(STDIN_FILENO, settings) != c.carries)
        wrong_names += c.line + " ";
    }
    // A terminal of the sysop's own is never mistaken for the caller's.
    host::HostSettings settings;
    settings.com_lines[0] = "/dev/stdin";
    if (host::TerminalCarriesCaller(other_slave, settings)) wrong_names += "other-as-console ";
    return wrong_names;
  });
  EXPECT_EQ(wrong, "");
}

TEST(ConsoleLineCheck, TheCallersTerminalNeverBecomesTheConsole) {
  const std::string wrong = OnCallersTerminal([](const std::string& own) {
    std::string wrong_consoles;
    for (const std::string& console : {std::string(), std::string("tty"), own}) {
      for (const char* line : {"/dev/stdin", "/dev/tty"}) {
        machine::PowerOn();
        host::HostSettings settings;
        settings.console = console;
        settings.com_lines[0] = line;
        setenv("TERM", "xterm", 1);
        host::OpenConsole(settings);
        if (!host::ConsoleHeadless()) wrong_consoles += "[" + console + "|" + line + "] ";
        host::CloseConsole();
      }
    }
    return wrong_consoles;
  });
  EXPECT_EQ(wrong, "");
}

// A drop file can hand over the very terminal the console opened on (the board started the door
// on the caller's terminal and names it again as the caller's line): the console gives it up.
TEST(ConsoleLineCheck, AHandedOverTerminalIsGivenUpByTheConsole) {
  const std::string wrong = OnCallersTerminal([](const std::string&) {
    machine::PowerOn();
    host::HostSettings settings;
    setenv("TERM", "xterm", 1);
    host::AttachLines(settings);
    host::SetHandOverHook(host::GiveUpConsoleOn);  // as the kit's entry wires them
    host::OpenConsole(settings);
    std::string said;
    if (host::ConsoleHeadless()) said += "no console to begin with ";
    std::string problem;
    if (!host::AttachInheritedLine(1, STDIN_FILENO, true, false, problem))
      said += "not attached " + problem;
    if (!host::ConsoleHeadless()) said += "console still reads the caller's terminal ";
    host::CloseConsole();
    host::CloseLines();
    return said;
  });
  EXPECT_EQ(wrong, "");
}

}  // namespace
