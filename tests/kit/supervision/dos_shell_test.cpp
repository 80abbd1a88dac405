// The sysop's DOS shell seen from the kit: its messages, the screen-save file and the screen
// put back. The interpreter itself cannot run here (the console is headless), which is also the
// case of an interpreter that cannot be started.
#include "kit/supervision/dos_shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/state/door_settings.h"
#include "kit/supervision/line_input.h"
#include "kit/terminal/output.h"
#include "platform/machine/text_colours.h"
#include "tests/fixtures/files.h"
#include "tests/fixtures/other_users.h"
#include "tests/fixtures/supervision_test.h"

namespace {

using testing_support::FileText;
using testing_support::WriteFile;

using kit::Input;

// The scan code of F5, the key that opens the shell from the input loop.
constexpr int kF5 = 63;

class DosShellTest : public supervision_test::SupervisionTest {
 protected:
  void SetUp() override {
    SupervisionTest::SetUp();
    kit::Exit.ExitLine1 = "Bye";
    kit::Settings.VideoSegment = machine::VideoMemorySegment();
    char pattern[] = "/tmp/tq-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
    SupervisionTest::TearDown();
  }
  static std::string Screen() {
    return std::string(reinterpret_cast<const char*>(machine::MemoryAt(0xB800, 0)), 4000);
  }

  std::filesystem::path directory_, previous_;
};

TEST_F(DosShellTest, ScreenSaveFileHoldsHeaderAndScreen) {
  kit::LocalWrite("on the screen", 1);
  const std::string screen = Screen();
  ASSERT_TRUE(kit::SaveScreen());
  // The header is the mark FD, then segment B800, offset 0 and length 0FA0 (4000), each low byte
  // first. The literal needs its length of 7, as it contains zero bytes.
  EXPECT_EQ(FileText("TQ40.BSV"), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7) + screen);

  kit::LocalWrite("written while away", 1);
  ASSERT_TRUE(kit::RestoreScreen());
  EXPECT_EQ(Screen(), screen);
  EXPECT_FALSE(std::filesystem::exists("TQ40.BSV"));
}

TEST_F(DosShellTest, ScreenSaveFileThatIsNotAsWrittenIsNotRead) {
  const std::string screen = Screen();
  const struct {
    const char* name;
    std::size_t keep;  // bytes of the file that stay
    std::size_t at;    // a byte changed there, unless past the end
  } cases[] = {{"cut short", 3000, 9999},
               {"other mark", 4007, 0},
               {"other segment", 4007, 2},
               {"other offset", 4007, 3},
               {"other length", 4007, 6}};
  for (const auto& c : cases) {
    ASSERT_TRUE(kit::SaveScreen());
    std::string file = FileText("TQ40.BSV");
    file.resize(c.keep);
    if (c.at < file.size()) file[c.at] = static_cast<char>(file[c.at] ^ 0x40);
    WriteFile("TQ40.BSV", file);
    kit::LocalWrite("changed", 1);
    const std::string changed = Screen();
    EXPECT_FALSE(kit::RestoreScreen()) << c.name;
    EXPECT_EQ(Screen(), changed) << c.name;
    EXPECT_FALSE(std::filesystem::exists("TQ40.BSV")) << c.name;
  }
  EXPECT_NE(Screen(), screen);
}

TEST_F(DosShellTest, ShellWithoutATerminalSaysSoAndTheDoorGoesOn) {
  setenv("COMSPEC", "/bin/true", 1);
  TypeText("ab");
  TypeExtended(kF5);
  // The keyboard limit starts again after the shell: 290 seconds later the door still waits.
  At(200, [this] { TypeExtended(kF5); });
  // The second shell at 200 moves the 300-second limit to 500, so this key is in time. Counted
  // from the first shell, the limit would have ended the door at 300.
  At(490, [this] { TypeText("c\r"); });
  ReadQuip();
  unsetenv("COMSPEC");
  EXPECT_EQ(Input.Answer, "abc");

  const int away = RowShowing("Sysop has exited to DOS, please wait...");
  // Stops the test here if the row is wrong, since the rows below are counted from it.
  ASSERT_EQ(away, 3);
  EXPECT_EQ(Shown(1), ">ab");
  EXPECT_EQ(Attr(away, 1), machine::kLightCyan);
  EXPECT_EQ(Shown(away + 1), "The command interpreter ( /bin/true ) did not start: DOS error 5.");
  EXPECT_EQ(Attr(away + 1, 1), machine::kLightRed);
  EXPECT_EQ(Shown(away + 4), "Thank you for waiting!");
  EXPECT_EQ(Attr(away + 4, 1), machine::kLightCyan);
  // Typing goes on below the second shell's messages.
  EXPECT_EQ(Shown(away + 7), "Sysop has exited to DOS, please wait...");
  EXPECT_EQ(Shown(away + 11), "Thank you for waiting!");
  // The "c" stands alone because the prompt and "ab" are not written again, though the answer
  // still holds all three letters.
  EXPECT_EQ(Shown(away + 12), "c");
  EXPECT_FALSE(std::filesystem::exists("TQ40.BSV"));
}

TEST_F(DosShellTest, ScreenThatCannotBeSavedComesBackFromMemory) {
  // A directory of that name makes opening the file for writing fail, which forces the copy in
  // memory to be used.
  std::filesystem::create_directory("TQ40.BSV");  // nothing can be written by that name
  kit::LocalWrite("before", 1);
  long deadline = 0;
  kit::DosShell(deadline);
  // DosShell sets the caller's deadline itself, to 300 seconds from the present, whatever it held
  // before.
  EXPECT_EQ(deadline, kit::SecondsSinceStartDay() + 300);
  EXPECT_EQ(Shown(1), "before");
  EXPECT_EQ(Shown(4), "Sysop has exited to DOS, please wait...");
  EXPECT_EQ(Shown(5), "The screen could not be kept in TQ40.BSV; it was put back from memory.");
  EXPECT_EQ(Attr(5, 1), machine::kLightRed);
  // Five rows below the exit message, not four as in the test above, because the notice about the
  // file takes a row of its own.
  EXPECT_EQ(RowShowing("Thank you for waiting!"), 9);
}

// Another user who may write the door's folder made TQ40.BSV a link to a private file of the
// door's user: the shell neither writes nor deletes through it, and says so in one line.
TEST_F(DosShellTest, AScreenFileLinkOfAnotherUserIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  const std::string secret = directory_.string() + "/private";
  WriteFile(secret, "the door user's own");
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  ASSERT_EQ(chmod(directory_.c_str(), 0777), 0);
  ASSERT_EQ(symlink(secret.c_str(), "TQ40.BSV"), 0);
  ASSERT_TRUE(testing_support::GiveTo("TQ40.BSV", testing_support::kOtherUser));
  kit::LocalWrite("before", 1);
  long deadline = 0;
  kit::DosShell(deadline);
  EXPECT_EQ(Shown(1), "before");
  EXPECT_EQ(Shown(5), "TQ40.BSV is a symbolic link of another user (uid 65534): not followed");
  EXPECT_EQ(RowShowing("Thank you for waiting!"), 9);
  EXPECT_EQ(FileText(secret), "the door user's own");
  EXPECT_TRUE(std::filesystem::is_symlink("TQ40.BSV"));
}

}  // namespace
