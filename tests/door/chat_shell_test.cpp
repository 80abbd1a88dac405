// The sysop's chat and DOS shell in the real door on an 80x25 terminal (a tmux pane), SYSOP mode:
// the sysop is the caller too, so both sides' keys come from the same keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tmux_session.h"

namespace {

using door_test::ShellQuote;
using door_test::TmuxSession;

const std::string kConfiguration = std::string(QUIPS_SOURCE_DIR) + "/examples/DOORCONF.CFG";

std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  rows.resize(25);
  return rows;
}

int RowOf(const std::vector<std::string>& rows, const std::string& text) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == text) return static_cast<int>(i);
  }
  return -1;
}

class ChatAndShell : public ::testing::Test {
 protected:
  std::string FileText(const std::string& name) const {
    std::ifstream in(session_.directory() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(session_.directory() + "/" + name);
  }
  // The door at its quip prompt with some words typed; the clock starts just after a full
  // minute, so the status rows' times stay as they are for the test.
  void AtThePromptWith(const std::string& words, const std::string& environment = "") {
    session_.Run("faketime -f '@2026-06-15 10:00:02' " + ShellQuote(QUIPS_BINARY) + " " +
                     ShellQuote(kConfiguration) + " SYSOP",
                 environment);
    ASSERT_TRUE(session_.WaitFor("Do you want to add a line? [N]:")) << session_.Screen();
    session_.Type("y");
    ASSERT_TRUE(session_.WaitFor("Enter your quip now!")) << session_.Screen();
    session_.Type(words);
    ASSERT_TRUE(session_.WaitFor(">" + words)) << session_.Screen();
  }
  // Types the rest of the quip, ends the door and gives the stored quips.
  std::string Finish(const std::string& rest) {
    session_.Type(rest);
    session_.Key("Enter");
    EXPECT_EQ(session_.ExitStatus(), 0) << session_.Screen();
    return FileText("qv-quips.qps");
  }

  TmuxSession session_;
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
  EXPECT_EQ(started, prompt + 3);
  EXPECT_EQ(rows[started + 2], greeting + "hi there");
  EXPECT_EQ(rows[started + 3], "next line");
  EXPECT_EQ(ended, started + 6);
  // The prompt again with the words typed before the chat.
  ASSERT_TRUE(session_.WaitFor("\n>two wo\n")) << session_.Screen();
  EXPECT_EQ(Rows(session_.Screen())[ended + 3], ">two wo");
  EXPECT_EQ(Finish("rds"), "two words\r\n");
}

TEST_F(ChatAndShell, ShellComesBackToTheSameScreen) {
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
  const std::string before = session_.Screen(true);
  session_.Key("F5");
  ASSERT_TRUE(session_.WaitFor("Thank you for waiting!")) << session_.Screen();
  const std::string after = session_.Screen(true);

  EXPECT_EQ(FileText("marker"), "ran\n");
  EXPECT_EQ(FileText("saved-during"), "kept\n");
  EXPECT_FALSE(Exists("after-interrupt"));
  EXPECT_FALSE(Exists("TQ40.BSV"));

  // Every row as before, status rows and colours included, but the two messages below the
  // prompt.
  const std::vector<std::string> old_rows = Rows(before), new_rows = Rows(after);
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
  EXPECT_EQ(rows[prompt + 6], "Thank you for waiting!");
  EXPECT_EQ(Finish("d"), "abcd\r\n");
}

}  // namespace
