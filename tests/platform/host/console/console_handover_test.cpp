// Lending the sysop's terminal to another program and taking it back.
#include "platform/host/console/console_handover.h"

#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/host/console/console.h"
#include "tests/fixtures/pty_console.h"

namespace {

using host_testing::PtyConsoleTest;

class ConsoleHandoverTest : public PtyConsoleTest {
 protected:
  // Reads the modes from the slave side the fixture holds open, so it sees what either the console
  // or a borrowing program left set. ICANON stands for line editing: set in a shell's modes,
  // cleared while the console takes single keys.
  bool EditsLines() const {
    termios t{};
    tcgetattr(slave_, &t);
    return (t.c_lflag & ICANON) != 0;
  }
  void WriteAsTheProgram(const std::string& bytes) {
    ASSERT_EQ(write(slave_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

TEST_F(ConsoleHandoverTest, TerminalGoesBackToItsOwnModesAndComesBackRedrawn) {
  termios t{};
  tcgetattr(slave_, &t);
  t.c_lflag |= ICANON | ECHO;  // a shell's terminal before the console takes it
  tcsetattr(slave_, TCSANOW, &t);
  OpenOnPty();
  // These two cells are the witnesses for the redraw: the program overwrites the first, its clear
  // wipes both, and both must return after the resume.
  PutCell(0, 0, 'Q', 0x1E);
  PutCell(12, 40, 'V', 0x07);
  host::RefreshConsole();
  Drain();
  ASSERT_FALSE(EditsLines());

  host::ConsoleTerminal terminal;
  ASSERT_TRUE(host::SuspendConsole(terminal));
  // Both lent descriptors must name the console's own terminal. A null from ttyname becomes an
  // empty string, so a bad descriptor fails the comparison instead of crashing the test.
  for (const int descriptor : {terminal.input, terminal.output}) {
    const char* name = ttyname(descriptor);
    EXPECT_EQ(name ? std::string(name) : "", slave_path_);
  }
  EXPECT_TRUE(EditsLines());
  EXPECT_NE(Drain().find("\x1b[?1049l"), std::string::npos);  // the normal screen

  // The program clears the screen and writes over it.
  WriteAsTheProgram("\x1b[H\x1b[2Jprogram output");
  Drain();
  // Proves the program really overwrote the Q, since otherwise the check after the resume could
  // pass without a redraw.
  EXPECT_EQ(Cell(0, 0).chars[0], static_cast<uint32_t>('p'));

  host::ResumeConsole();
  const std::string back = Drain();
  EXPECT_NE(back.find("\x1b[?1049h"), std::string::npos);
  EXPECT_FALSE(EditsLines());
  EXPECT_EQ(Cell(0, 0).chars[0], static_cast<uint32_t>('Q'));
  EXPECT_EQ(Cell(12, 40).chars[0], static_cast<uint32_t>('V'));
  EXPECT_FALSE(host::ConsoleHeadless());
}

TEST_F(ConsoleHandoverTest, HeadlessConsoleLendsNothing) {
  settings_.console = "none";
  host::OpenConsole(settings_);
  host::ConsoleTerminal terminal;
  EXPECT_FALSE(host::SuspendConsole(terminal));
  // A refused loan leaves the descriptors at -1.
  EXPECT_EQ(terminal.input, -1);
  host::ResumeConsole();  // nothing was lent: nothing happens
  EXPECT_TRUE(host::ConsoleHeadless());
}

}  // namespace
