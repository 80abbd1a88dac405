// The door's start-up as a sysop meets it: the real binary on a real terminal (a tmux pane).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tmux_session.h"

namespace {

using door_test::ShellQuote;
using door_test::TmuxSession;

const std::string kExampleConfiguration = std::string(QUIPS_SOURCE_DIR) + "/examples/DOORCONF.CFG";

// Only the path of the binary is quoted here. The arguments go to sh as they stand, so a case that
// holds a backslash must bring its own single quotes, as 'nodir\conf.cfg' does; without them sh
// would drop the backslash.
std::string Quips(const std::string& arguments) {
  return ShellQuote(QUIPS_BINARY) + (arguments.empty() ? "" : " " + arguments);
}

const char kExamples[] =
    "Example: DOOR DOORCONF.CFG        (for local or remote use)\n"
    "         DOOR DOORCONF.CFG LOCAL  (for local mode use)\n";

// The exit status is 0 for every case, so only the text tells one error from another. The cases
// type file names in lower case and expect them in capitals: missing.cfg is reported as
// MISSING.CFG. The first three cases end in the usage examples, the others are one line about the
// file.
TEST(StartUp, EachStartUpErrorShowsItsTextAndExitsWithZero) {
  const struct {
    const char* arguments;  // as typed at the shell
    // Compared whole with the rows below the command line, so each text ends in a newline and an
    // extra line on the screen fails the case.
    std::string shown;
  } cases[] = {
      {"", "No configuration file given!\n" + std::string(kExamples)},
      {"local",
       "Must still include a configuration file for local mode use!\n" + std::string(kExamples)},
      {"LOCAL DOORCONF.CFG",
       "Must still include a configuration file for local mode use!\n" + std::string(kExamples)},
      {"missing.cfg local", "Configuration file ( MISSING.CFG ) not found!\n"},
      {"short.cfg local", "Configuration file ( SHORT.CFG ) has fewer than four lines!\n"},
      {"'nodir\\conf.cfg' local", "Configuration file ( NODIR\\CONF.CFG ) not found!\n"},
      {"folder.cfg", "Configuration file ( FOLDER.CFG ) could not be read!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    TmuxSession session;
    // Three lines, one fewer than the door asks for.
    session.WriteFile("short.cfg", "DOOR.SYS\r\nBoard\r\nPat\r\n");
    // A directory under a configuration file's name can be found but not read as a file, which
    // sets the "could not be read" case apart from "not found".
    session.Run("mkdir folder.cfg");
    // Waiting here keeps the door's command from being typed while mkdir still runs, and proves
    // that the folder exists before the door looks for it.
    ASSERT_EQ(session.ExitStatus(), 0);
    session.Run(Quips(c.arguments));
    EXPECT_EQ(session.ExitStatus(), 0);
    EXPECT_EQ(session.OutputOfRun(), c.shown) << session.Screen();
  }
}

// Text searches alone cannot see colour, so this test takes the screen with its SGR sequences and
// looks at what stands before each of the two texts.
TEST(StartUp, ErrorsAreLightRedAndExamplesYellow) {
  TmuxSession session;
  session.Run(Quips(""));
  ASSERT_EQ(session.ExitStatus(), 0);
  const std::string screen = session.Screen(true);
  const std::size_t error = screen.find("No configuration file given!");
  const std::size_t example = screen.find("Example: DOOR");
  ASSERT_NE(error, std::string::npos) << screen;
  ASSERT_NE(example, std::string::npos) << screen;
  // tmux shows the PC's light red as bold red, and the yellow that follows as bold (still on)
  // brown.
  const std::string before = screen.substr(0, error);
  EXPECT_NE(before.find("\x1b[1m"), std::string::npos) << screen;
  EXPECT_NE(before.find("\x1b[31m"), std::string::npos) << screen;
  // Runs from the first letter of the error to the first letter of the example, so a sequence
  // found in it was set after the error began. Code 22 would end bold and leave plain brown, hence
  // the check that it is absent.
  const std::string between = screen.substr(error, example - error);
  EXPECT_NE(between.find("\x1b[33m"), std::string::npos) << screen;
  EXPECT_EQ(between.find("\x1b[22m"), std::string::npos) << screen;
}

// The single quotes keep the backslash from sh. The variable named in the message ends in the
// letter of the drive, here Q for q:.
TEST(StartUp, UnmappedDriveIsNamed) {
  TmuxSession session;
  session.Run(Quips("'q:\\conf.cfg' local"));
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_EQ(session.OutputOfRun(),
            "Drive Q: is not mapped; set TQ_DRIVE_Q to the directory that stands for it.\n")
      << session.Screen();
}

TEST(StartUp, LocalLogOnAsksTwoQuestionsAndEndsCleanly) {
  TmuxSession session;
  // Keeps the terminal's modes in a file before the door starts, for the cmp at the end of the
  // test.
  session.Run("stty -g > before");
  ASSERT_EQ(session.ExitStatus(), 0);
  session.Run(Quips(ShellQuote(kExampleConfiguration) + " LOCAL"));
  ASSERT_TRUE(session.WaitFor("Please enter your full complete name?")) << session.Screen();
  session.Type("pat caller");
  // The typed name must show right after the question before Enter is sent, so the test does not
  // run ahead of the door.
  ASSERT_TRUE(session.WaitFor("name? pat caller")) << session.Screen();
  session.Key("Enter");
  ASSERT_TRUE(session.WaitFor("Do you want ANSI graphics (Y/N)?")) << session.Screen();
  session.Type("y");
  session.Key("Enter");
  // The visit follows; its first question is answered No, which ends the door.
  ASSERT_TRUE(session.WaitFor("Do you want to add a line?")) << session.Screen();
  session.Type("n");
  // Must come before the screen is read: once the status is there, the door has ended and given
  // the screen back.
  EXPECT_EQ(session.ExitStatus(), 0);
  // The door's screen is gone, the shell's rows are back as they were, and the door's
  // farewell stays below its command.
  EXPECT_EQ(session.OutputOfRun(), "Quorvane BBS Quips 1.00\n") << session.Screen();
  EXPECT_EQ(session.Screen().find("Please enter"), std::string::npos) << session.Screen();

  // And the terminal's modes are the shell's again.
  session.Run("stty -g > after; cmp before after");
  // cmp exits with 0 only when the two files are the same byte for byte, so one mode left changed
  // fails here.
  EXPECT_EQ(session.ExitStatus(), 0);
}

TEST(StartUp, SysopModeAsksNothing) {
  TmuxSession session;
  session.Run(Quips(ShellQuote(kExampleConfiguration) + " sysop"));
  ASSERT_TRUE(session.WaitFor("Do you want to add a line?")) << session.Screen();
  // Checked only after the later question has appeared. Asked sooner, it would pass on a screen
  // that is still blank.
  EXPECT_EQ(session.Screen().find("Please enter"), std::string::npos) << session.Screen();
  session.Type("n");
  EXPECT_EQ(session.ExitStatus(), 0);
}

TEST(StartUp, LocalModeWithoutAConsoleSaysSoAndEnds) {
  TmuxSession session;
  // The setting is typed in front of the command, so sh gives it to this one run of the door and
  // not to the session's shell.
  session.Run(Quips(ShellQuote(kExampleConfiguration) + " LOCAL"), "TQ_CONSOLE=none");
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_EQ(session.OutputOfRun(),
            "Local mode needs the sysop's console, but this door has no terminal!\n")
      << session.Screen();
}

// Each case checks two things: the message that names what was expected and what was found, and
// that the drop file still holds the same bytes. The first text is 53 bytes long with its
// newlines, the number the message must show.
TEST(StartUp, DropFileOfAnotherShapeIsRefusedAndLeftAsItWas) {
  const struct {
    const char* name;
    std::string bytes;
    std::string shown;
  } cases[] = {
      // A board's DOOR32.SYS given where a PCBOARD.SYS was expected.
      {"PCBOARD.SYS", "2\n8\n38400\nTest BBS\n1\nTest Player\nTestUser\n100\n90\n1\n1\n",
       "Not a PCBOARD.SYS ( PCBOARD.SYS ): expected a 128-byte record, found 53 bytes!\n"},
      // Not "Error -1 opening comm port".
      {"DOOR.SYS", "",
       "Not a DOOR.SYS ( DOOR.SYS ): expected lines of text, found an empty file!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession session;
    // The first line of the configuration names the drop file, so each case leads the door to its
    // own file.
    session.WriteFile("DOORCONF.CFG", std::string(c.name) + "\r\nTest Board\r\nPat\r\nSysop\r\n");
    session.WriteFile(c.name, c.bytes);
    session.Run(Quips("DOORCONF.CFG"), "TQ_CONSOLE=none");
    EXPECT_EQ(session.ExitStatus(), 0);
    EXPECT_EQ(session.OutputOfRun(), c.shown) << session.Screen();
    EXPECT_EQ(session.FileText(c.name), c.bytes);
  }
}

}  // namespace
