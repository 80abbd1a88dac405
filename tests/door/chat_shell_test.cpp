// The sysop's chat and DOS shell in the real door: the sysop's terminal is an 80x25 tmux pane;
// the caller is either the sysop (SYSOP mode) or a caller on a TCP line whose screen is a
// terminal emulator fed with what the door sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "door_texts.h"
#include "tests/fixtures/files.h"
#include "tests/fixtures/terminal_cells.h"
#include "tmux_session.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::ShellQuote;
using door_test::TmuxSession;

const std::string kConfiguration = std::string(QUIPS_SOURCE_DIR) + "/examples/DOORCONF.CFG";

// Splits a screen at its newlines and brings it to 25 rows, short captures padded with empty ones,
// so a test may index rows 0 to 24 without asking how many lines came.
std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  rows.resize(25);
  return rows;
}

// The whole row must equal text, unlike Caller::RowOf, which takes a part of one. The first match
// wins, so a prompt shown again further down does not hide the earlier one.
int RowOf(const std::vector<std::string>& rows, const std::string& text) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == text) return static_cast<int>(i);
  }
  return -1;
}

// The caller's end of the line: a TCP port the door connects to (TQ_COM1=tcp:...), and the
// caller's 80x25 screen.
class Caller {
 public:
  Caller() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address still holds port 0, so the system picks a free port and getsockname reads it
    // back for Setting(). Listening already here lets the door's connection wait in the queue
    // until Answer() accepts it.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    listen(listener_, 1);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    vterm_ = vterm_new(25, 80);
    // Each received byte is a character by itself and not part of a UTF-8 sequence.
    vterm_set_utf8(vterm_, 0);
    screen_ = vterm_obtain_screen(vterm_);
    // The screen layer has to be reset before its first use; the 1 asks for a hard reset, which
    // also clears it.
    vterm_screen_reset(screen_, 1);
  }
  ~Caller() {
    if (line_ >= 0) close(line_);
    close(listener_);
    // This frees the screen too: screen_ belongs to vterm_ and is never released by itself.
    vterm_free(vterm_);
  }
  // A copy would close the same descriptors and free the same terminal a second time.
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  std::string Setting() const { return "TQ_COM1=tcp:127.0.0.1:" + std::to_string(port_); }
  bool Answer() {
    pollfd p{listener_, POLLIN, 0};
    // Waits at most ten seconds, so a door that never connects fails the test instead of leaving
    // it blocked in accept4.
    if (poll(&p, 1, 10000) <= 0) return false;
    line_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return line_ >= 0;
  }
  void Send(const std::string& bytes) {
    // A short write counts as a failure. The ASSERT leaves only Send, not the test that called it.
    ASSERT_EQ(write(line_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what the door sent until the screen shows text; false after the timeout.
  bool WaitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // The screen is looked at before the clock and before any read, so text already there
      // succeeds at once and the bytes of the last read are still considered. Rows are joined by
      // newlines with trailing blanks cut, so a text such as "\nnext line" matches only at the
      // start of a row below the first.
      if (Screen().find(text) != std::string::npos) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{line_, POLLIN, 0};
      // Short waits bring the loop back to the deadline check even while the door sends nothing.
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(line_, buffer, sizeof buffer);
      // Once the line has ended nothing more can arrive, and what came earlier was already
      // searched at the top of the loop.
      if (n <= 0) return false;
      received_.append(buffer, static_cast<std::size_t>(n));
      vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
    }
  }
  std::string Screen() {
    std::string screen;
    for (int row = 0; row < 25; ++row) {
      std::string line;
      for (int column = 0; column < 80; ++column) {
        const std::uint32_t c = Cell(row, column).chars[0];
        // Empty cells and anything outside printable ASCII become one blank each, so a position in
        // the line is still its screen column.
        line += c >= 32 && c < 127 ? static_cast<char>(c) : ' ';
      }
      // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
      // erased.
      line.erase(line.find_last_not_of(' ') + 1);
      screen += line + "\n";
    }
    return screen;
  }
  // The row showing text, -1 when none does.
  int RowOf(const std::string& text) {
    const std::vector<std::string> rows = Rows(Screen());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  VTermScreenCell Cell(int row, int column) const {
    return testing_support::Cell(screen_, row, column);
  }
  // Every byte read so far, including text that has since been overwritten or scrolled away, which
  // makes it the place to check that something was never sent.
  const std::string& received() const { return received_; }

 private:
  int listener_ = -1;
  int line_ = -1;
  int port_ = 0;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string received_;
};

// Each test gets a fresh session and caller. Tests in SYSOP mode leave caller_ unused; the others
// start the door through CallerAtThePromptWith, which hands it the caller's port.
class ChatAndShell : public ::testing::Test {
 protected:
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(session_.directory() + "/" + name);
  }
  // The door at its quip prompt with some words typed; the clock starts just after a full
  // minute, so the status rows' times stay as they are for the test.
  void AtThePromptWith(const std::string& words, const std::string& environment = "") {
    session_.Run("faketime -f '@2026-06-15 10:00:02' " + ShellQuote(QUIPS_BINARY) + " " +
                     ShellQuote(kConfiguration) + " SYSOP",
                 environment);
    ASSERT_TRUE(session_.WaitFor(kAddLinePrompt)) << session_.Screen();
    session_.Type("y");
    ASSERT_TRUE(session_.WaitFor(kEnterQuip)) << session_.Screen();
    session_.Type(words);
    // The echo shows that the door has taken every word before a test presses a sysop key.
    ASSERT_TRUE(session_.WaitFor(">" + words)) << session_.Screen();
  }
  // Types the rest of the quip, ends the door and gives the stored quips.
  std::string Finish(const std::string& rest) {
    session_.Type(rest);
    session_.Key("Enter");
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. The quips
    // are read after the exit status, when the door has finished with them.
    EXPECT_EQ(session_.ExitStatus(), 0) << session_.Screen();
    return session_.FileText("qv-quips.qps");
  }

  // The door with a caller on COM1, at its quip prompt with the caller's words typed.
  void CallerAtThePromptWith(const std::string& words, const std::string& environment = "") {
    session_.WriteFile("DOOR.SYS", testing_support::FileText(std::string(QUIPS_SOURCE_DIR) +
                                                             "/examples/DOOR.SYS"));
    // The first line names the drop file written just above, and both must exist before the door
    // starts. Pat and Sysop are the name the chat greeting gives.
    session_.WriteFile("DOORCONF.CFG", "DOOR.SYS\r\nQuorvane Test Board\r\nPat\r\nSysop\r\n");
    session_.Run("faketime -f '@2026-06-15 10:00:02' " + ShellQuote(QUIPS_BINARY) + " DOORCONF.CFG",
                 caller_.Setting() + " " + environment);
    ASSERT_TRUE(caller_.Answer()) << session_.Screen();
    ASSERT_TRUE(caller_.WaitFor(kAddLinePrompt)) << caller_.Screen();
    caller_.Send("y");
    ASSERT_TRUE(caller_.WaitFor(kEnterQuip)) << caller_.Screen();
    caller_.Send(words);
    ASSERT_TRUE(caller_.WaitFor(">" + words)) << caller_.Screen();
    // With a console the caller's words appear in the sysop's pane too, and waiting for them there
    // makes it ready for a sysop key. Without one they never would, and the wait could only time
    // out.
    if (environment.find("TQ_CONSOLE=none") == std::string::npos) {
      ASSERT_TRUE(session_.WaitFor(">" + words)) << session_.Screen();
    }
  }

  // Members are destroyed in reverse order, so the caller's line closes before the session goes.
  TmuxSession session_;
  Caller caller_;
};

TEST_F(ChatAndShell, ChatAtTheQuipPromptThenTypingGoesOn) {
  AtThePromptWith("two wo");
  session_.Key("F10");
  const std::string greeting = "Hello, PAT SYSOP. This is Pat Sysop. ";
  ASSERT_TRUE(session_.WaitFor("This is Pat Sysop.")) << session_.Screen();
  session_.Type("hi there");
  ASSERT_TRUE(session_.WaitFor(greeting + "hi there")) << session_.Screen();
  session_.Key("Enter");
  session_.Type("next line");
  ASSERT_TRUE(session_.WaitFor("\nnext line")) << session_.Screen();
  session_.Key("Escape");
  ASSERT_TRUE(session_.WaitFor("Sysop ended chat at 10:00")) << session_.Screen();

  const std::vector<std::string> rows = Rows(session_.Screen());
  const int prompt = RowOf(rows, ">two wo");
  const int started = RowOf(rows, "Sysop started chat at 10:00");
  const int ended = RowOf(rows, "Sysop ended chat at 10:00");
  ASSERT_GE(prompt, 0) << session_.Screen();
  // Counted from the first prompt at row p: the start message is at p+3, the greeting at p+5, the
  // second line at p+6, the end message at p+9 and the new prompt at p+12.
  EXPECT_EQ(started, prompt + 3);
  EXPECT_EQ(rows[started + 2], greeting + "hi there");
  EXPECT_EQ(rows[started + 3], "next line");
  EXPECT_EQ(ended, started + 6);
  // The prompt again with the words typed before the chat.
  ASSERT_TRUE(session_.WaitFor("\n>two wo\n")) << session_.Screen();
  EXPECT_EQ(Rows(session_.Screen())[ended + 3], ">two wo");
  // "two wo" from before the chat and "rds" make the quip, so neither the chat's words nor its
  // Enter went into it.
  EXPECT_EQ(Finish("rds"), "two words\r\n");
}

TEST_F(ChatAndShell, ShellComesBackToTheSameScreen) {
  // The script leaves its evidence in files, because the door puts its own screen back afterwards.
  // The signal to process group 0 ends the script before its last echo; the quip stored at the end
  // shows that the door lived through it.
  session_.WriteFile("shell.sh",
                     "#!/bin/sh\n"
                     "echo ran > marker\n"
                     "[ -e TQ40.BSV ] && echo kept > saved-during\n"
                     "echo in the shell\n"
                     // The terminal's interrupt reaches the door's group too; it is the shell's.
                     "kill -INT 0\n"
                     "echo not reached > after-interrupt\n");
  std::filesystem::permissions(session_.directory() + "/shell.sh",
                               std::filesystem::perms::owner_all);
  AtThePromptWith("abc", "COMSPEC=./shell.sh");
  // With true the capture carries colour sequences as well, so the comparison covers colours and
  // not just characters.
  const std::string before = session_.Screen(true);
  session_.Key("F5");
  ASSERT_TRUE(session_.WaitFor("Thank you for waiting!")) << session_.Screen();
  const std::string after = session_.Screen(true);

  EXPECT_EQ(session_.FileText("marker"), "ran\n");
  EXPECT_EQ(session_.FileText("saved-during"), "kept\n");
  EXPECT_FALSE(Exists("after-interrupt"));
  EXPECT_FALSE(Exists("TQ40.BSV"));

  // Every row as before, status rows and colours included, but the two messages below the
  // prompt.
  const std::vector<std::string> old_rows = Rows(before), new_rows = Rows(after);
  // RowOf compares whole rows, which colour sequences would spoil, so the prompt is looked up in a
  // plain capture.
  const std::vector<std::string> plain = Rows(session_.Screen());
  const int prompt = RowOf(plain, ">abc");
  ASSERT_GE(prompt, 0) << session_.Screen();
  EXPECT_EQ(plain[prompt + 2], "Sysop has exited to DOS, please wait...");
  EXPECT_EQ(plain[prompt + 5], "Thank you for waiting!");
  for (int row = 0; row < 25; ++row) {
    if (row == prompt + 2 || row == prompt + 5) continue;
    EXPECT_EQ(new_rows[row], old_rows[row]) << "row " << row + 1;
  }
  EXPECT_EQ(Finish("d"), "abcd\r\n");
}

TEST_F(ChatAndShell, InterpreterThatCannotStartIsOneLineAndTheDoorGoesOn) {
  AtThePromptWith("abc", "COMSPEC=/nonexistent/shell");
  session_.Key("F5");
  ASSERT_TRUE(session_.WaitFor("Thank you for waiting!")) << session_.Screen();
  const std::vector<std::string> rows = Rows(session_.Screen());
  const int prompt = RowOf(rows, ">abc");
  ASSERT_GE(prompt, 0) << session_.Screen();
  EXPECT_EQ(rows[prompt + 3],
            "The command interpreter ( /nonexistent/shell ) did not start: DOS error 2.");
  // The error line takes one more row than a shell that ran, so the thanks stand at prompt + 6 and
  // not at prompt + 5.
  EXPECT_EQ(rows[prompt + 6], "Thank you for waiting!");
  EXPECT_EQ(Finish("d"), "abcd\r\n");
}

TEST_F(ChatAndShell, CallerAndSysopChatEachInTheirColour) {
  CallerAtThePromptWith("two wo");
  session_.Key("F10");
  const std::string greeting = "Hello, SAM CALLER. This is Pat Sysop.";
  ASSERT_TRUE(caller_.WaitFor(greeting)) << caller_.Screen();
  session_.Type("hi Sam");
  // Waiting for the sysop's words before the caller types keeps the two texts from mixing.
  ASSERT_TRUE(caller_.WaitFor(greeting + " hi Sam")) << caller_.Screen();
  caller_.Send(" hello");
  ASSERT_TRUE(caller_.WaitFor(greeting + " hi Sam hello")) << caller_.Screen();
  ASSERT_TRUE(session_.WaitFor(greeting + " hi Sam hello")) << session_.Screen();

  // The sysop's keys in light green, the caller's in the door's input colour (white).
  const int row = caller_.RowOf(greeting);
  // The greeting fills columns 0 to 36 and a blank follows, so "hi Sam" starts at 38 and ends at
  // 43. The caller's own blank is at 44 and the h of "hello" at 45.
  const VTermScreenCell sysop = caller_.Cell(row, 38), caller = caller_.Cell(row, 45);
  EXPECT_EQ(sysop.chars[0], static_cast<std::uint32_t>('h'));
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&sysop.fg));
  EXPECT_EQ(sysop.fg.indexed.idx, 2);
  EXPECT_TRUE(sysop.attrs.bold);
  EXPECT_EQ(caller.chars[0], static_cast<std::uint32_t>('h'));
  EXPECT_EQ(caller.fg.indexed.idx, 7);
  EXPECT_TRUE(caller.attrs.bold);
  // The pane's capture writes the same colours as the bright codes 92 and 97, where the caller's
  // line has bold with colours 2 and 7. The blank before "hello" is the caller's key, so the
  // change comes ahead of it.
  const std::string coloured = session_.Screen(true);
  EXPECT_NE(coloured.find("\x1b[92m" + greeting + " hi Sam\x1b[97m hello"), std::string::npos)
      << coloured;

  session_.Key("Escape");
  ASSERT_TRUE(caller_.WaitFor("Sysop ended chat at 10:00")) << caller_.Screen();
  ASSERT_TRUE(caller_.WaitFor("\n>two wo\n")) << caller_.Screen();
  caller_.Send("rds\r");
  EXPECT_EQ(session_.ExitStatus(), 0) << session_.Screen();
  EXPECT_EQ(session_.FileText("qv-quips.qps"), "two words\r\n");
}

// The bytes sent number 17: four for the two NUL pairs, five for each of the two bracket sequences
// and three for the last. The length is given because a plain C string would end at the first NUL.
TEST_F(ChatAndShell, CallersBytesAreNeverTheSysopsKeys) {
  session_.WriteFile("shell.sh", "#!/bin/sh\necho ran > marker\n");
  std::filesystem::permissions(session_.directory() + "/shell.sh",
                               std::filesystem::perms::owner_all);
  CallerAtThePromptWith("ab", "COMSPEC=./shell.sh");
  // NUL and the scan code of F5 and of F10, and the terminal sequences of both keys.
  caller_.Send(std::string("\0?\0D\x1b[15~\x1b[21~\x1bOT", 17));
  caller_.Send("\r");
  EXPECT_EQ(session_.ExitStatus(), 0) << session_.Screen();
  EXPECT_FALSE(Exists("marker"));
  // Both the chat greeting and the shell message contain this word, so its absence shows that
  // neither was begun.
  EXPECT_EQ(caller_.received().find("Sysop"), std::string::npos);
  // The NUL is not a key the quip takes, the ESCs are not either; the rest is the caller's text.
  EXPECT_EQ(session_.FileText("qv-quips.qps"), "ab?D[15~[21~OT\r\n");
}

TEST_F(ChatAndShell, CallerWaitsWhileTheSysopIsInTheShell) {
  session_.WriteFile("shell.sh", "#!/bin/sh\necho ran > marker\n");
  std::filesystem::permissions(session_.directory() + "/shell.sh",
                               std::filesystem::perms::owner_all);
  CallerAtThePromptWith("abc", "COMSPEC=./shell.sh");
  session_.Key("F5");
  ASSERT_TRUE(caller_.WaitFor("Thank you for waiting!")) << caller_.Screen();
  EXPECT_EQ(session_.FileText("marker"), "ran\n");
  // The caller sees the two messages at the same distances from the prompt, 2 and 5 rows, as the
  // sysop does in ShellComesBackToTheSameScreen.
  EXPECT_EQ(caller_.RowOf("Sysop has exited to DOS, please wait..."), caller_.RowOf(">abc") + 2);
  EXPECT_EQ(caller_.RowOf("Thank you for waiting!"), caller_.RowOf(">abc") + 5);
  caller_.Send("d\r");
  EXPECT_EQ(session_.ExitStatus(), 0) << session_.Screen();
  EXPECT_EQ(session_.FileText("qv-quips.qps"), "abcd\r\n");
}

TEST_F(ChatAndShell, HeadlessConsoleHasNoSysopKeys) {
  // The interpreter is a working one, so an F5 that did reach the door would leave the marker
  // behind.
  session_.WriteFile("shell.sh", "#!/bin/sh\necho ran > marker\n");
  std::filesystem::permissions(session_.directory() + "/shell.sh",
                               std::filesystem::perms::owner_all);
  CallerAtThePromptWith("ab", "TQ_CONSOLE=none COMSPEC=./shell.sh");
  // The terminal's F10 and F5 reach no one: the door does not read the terminal.
  session_.Key("F10");
  session_.Key("F5");
  // The caller types after both keys were pressed, and the echo shows the door still at its prompt
  // rather than in a chat or a shell.
  caller_.Send("c");
  ASSERT_TRUE(caller_.WaitFor(">abc")) << caller_.Screen();
  caller_.Send("\r");
  EXPECT_EQ(session_.ExitStatus(), 0) << session_.Screen();
  EXPECT_FALSE(Exists("marker"));
  EXPECT_EQ(caller_.received().find("Sysop"), std::string::npos);
  EXPECT_EQ(session_.FileText("qv-quips.qps"), "abc\r\n");
}

}  // namespace
