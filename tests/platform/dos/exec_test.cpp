// Running a program on the sysop's terminal: a pseudo-terminal stands in for it, the console
// is opened on its slave side, and the program is a small script that reports what it got.
#include "platform/dos/exec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos/services.h"
#include "platform/host/base/signals.h"
#include "platform/host/console/console.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "tests/fixtures/files.h"
#include "tests/fixtures/line_test_support.h"

namespace {

class ExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    char pattern[] = "/tmp/exec_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    char name[256];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, &size), 0);
    slave_path_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The terminal as a shell leaves it: lines edited and echoed.
    termios t{};
    tcgetattr(slave_, &t);
    t.c_lflag |= ICANON | ECHO;
    tcsetattr(slave_, TCSANOW, &t);
    machine::PowerOn();
    dos::InstallDos();
    host::HostSettings settings;
    settings.console = slave_path_;
    host::OpenConsole(settings);
    ASSERT_FALSE(host::ConsoleHeadless());
    Drain();
  }
  void TearDown() override {
    host::CloseConsole();
    Drain();
    host::ResetSignals();
    close(master_);
    close(slave_);
    std::filesystem::remove_all(directory_);
  }

  // Everything the terminal was sent since the last call.
  std::string Drain() { return line_test::ReadAvailable(master_, 50); }
  // A script in the scratch directory; its commands run with `here` standing for that directory.
  std::string Script(const std::string& commands, mode_t mode = 0755) {
    const std::string path = directory_ + "/program.sh";
    std::ofstream(path) << "#!/bin/sh\nhere=" << directory_ << "\n" << commands << "\n";
    chmod(path.c_str(), mode);
    return path;
  }
  std::string FileText(const std::string& name) const {
    return testing_support::FileText(directory_ + "/" + name);
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(directory_ + "/" + name);
  }
  bool SlaveEditsLines() const {
    termios t{};
    tcgetattr(slave_, &t);
    return (t.c_lflag & ICANON) != 0;
  }

  std::string directory_;
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

TEST_F(ExecTest, ProgramRunsOnTheSysopsTerminalInItsOwnModes) {
  const std::string program = Script(
      "tty > $here/terminal\n"
      "stty -a > $here/modes\n"
      "echo from the program\n"
      "echo on error >&2");
  EXPECT_EQ(dos::RunProgram(program), 0);
  EXPECT_EQ(FileText("terminal"), slave_path_ + "\n");
  // The terminal as it was before the console took it, not the console's raw mode.
  const std::string modes = FileText("modes");
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
  EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
  const std::string shown = Drain();
  EXPECT_NE(shown.find("from the program"), std::string::npos);
  EXPECT_NE(shown.find("on error"), std::string::npos);
  // Taken back: raw again, and the screen drawn afresh after the program's output.
  EXPECT_FALSE(host::ConsoleHeadless());
  EXPECT_FALSE(SlaveEditsLines());
  EXPECT_GT(shown.rfind("\x1b[?1049h"), shown.find("from the program"));
}

TEST_F(ExecTest, InterruptKeyBelongsToTheProgram) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  // The terminal's Ctrl-C reaches the whole foreground group: the door and the program.
  const std::string program = Script(
      "kill -INT $PPID\n"
      "kill -QUIT $PPID\n"
      "kill -INT $$\n"
      "echo not reached > $here/after");
  EXPECT_EQ(dos::RunProgram(program), 0);
  EXPECT_FALSE(Exists("after"));        // the program had the default action and ended
  EXPECT_EQ(host::PendingSignal(), 0);  // the door took no notice
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);  // and listens again
}

TEST_F(ExecTest, DoorsOwnDescriptorsStayWithTheDoor) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(dup2(pipe_ends[0], 57), 57);  // inheritable, as an fd:N caller's line would be
  const std::string program = Script(
      "[ -e /proc/$$/fd/57 ] && echo leaked > $here/leak\n"
      "echo looked > $here/looked");
  EXPECT_EQ(dos::RunProgram(program), 0);
  EXPECT_TRUE(Exists("looked"));
  EXPECT_FALSE(Exists("leak"));
  close(57);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST_F(ExecTest, ProgramThatCannotStartGivesTheDosErrorAndTheConsoleBack) {
  const std::string not_executable = Script("echo ran > $here/ran", 0644);
  const struct {
    std::string program;
    std::uint16_t error;
  } cases[] = {{directory_ + "/missing", 2}, {not_executable, 5}, {"", 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(dos::RunProgram(c.program), c.error) << c.program;
    EXPECT_FALSE(host::ConsoleHeadless());
    EXPECT_FALSE(SlaveEditsLines());
  }
  EXPECT_FALSE(Exists("ran"));
}

TEST_F(ExecTest, HeadlessConsoleRunsNothing) {
  host::CloseConsole();
  host::HostSettings settings;
  settings.console = "none";
  host::OpenConsole(settings);
  EXPECT_EQ(dos::RunProgram(Script("echo ran > $here/ran")), 5);
  EXPECT_FALSE(Exists("ran"));
}

TEST_F(ExecTest, ExecThroughInt21) {
  const auto call = [](const std::string& name) {
    for (std::size_t i = 0; i <= name.size(); ++i)
      machine::Poke(dos::kProgramDataSegment, static_cast<std::uint16_t>(i),
                    i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    machine::Regs regs;
    regs.ax = 0x4B00;
    regs.ds = dos::kProgramDataSegment;
    regs.dx = 0;
    machine::Int(0x21, regs);
    return regs;
  };
  const machine::Regs ran = call(Script("echo ran > $here/ran"));
  EXPECT_FALSE(ran.carry);
  EXPECT_EQ(FileText("ran"), "ran\n");
  const machine::Regs missing = call(directory_ + "/missing");
  EXPECT_TRUE(missing.carry);
  EXPECT_EQ(missing.ax, 2);
}

TEST(CommandInterpreter, ComspecThenShellThenBinSh) {
  const char* comspec = std::getenv("COMSPEC");
  const char* shell = std::getenv("SHELL");
  const std::string kept_comspec = comspec ? comspec : "", kept_shell = shell ? shell : "";
  const struct {
    const char *comspec, *shell, *expected;
  } cases[] = {{"/opt/dos/command", "/bin/bash", "/opt/dos/command"},
               {"", "/bin/bash", "/bin/bash"},
               {nullptr, nullptr, "/bin/sh"}};
  for (const auto& c : cases) {
    if (c.comspec)
      setenv("COMSPEC", c.comspec, 1);
    else
      unsetenv("COMSPEC");
    if (c.shell)
      setenv("SHELL", c.shell, 1);
    else
      unsetenv("SHELL");
    EXPECT_EQ(dos::CommandInterpreter(), c.expected);
  }
  if (comspec)
    setenv("COMSPEC", kept_comspec.c_str(), 1);
  else
    unsetenv("COMSPEC");
  if (shell)
    setenv("SHELL", kept_shell.c_str(), 1);
  else
    unsetenv("SHELL");
}

}  // namespace
