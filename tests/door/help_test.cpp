// `--help` and `--version` of the door and the monitor, asked at a shell as a sysop asks them.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tests/fixtures/files.h"
#include "tmux_session.h"

namespace {

using door_test::ShellQuote;
using door_test::TmuxSession;
using testing_support::FileText;
using testing_support::NamesIn;

constexpr char kUsageLine[] = "Usage: quips DOORCONF.CFG [keywords] [settings]\n";

// Settings the door would refuse or act on, in the environment and among the arguments, and a
// configuration file answering to the name "--help" (names are looked up in any case): the
// answer comes first, so none of them is read and nothing is written.
TEST(Help, TheDoorAnswersHelpAndVersionBeforeItReadsAnything) {
  const struct {
    const char* arguments;
    std::string begins;
  } cases[] = {
      {"--help", kUsageLine},
      {"-h", kUsageLine},
      {"--help LOCAL TQ_TRACE=ports TQ_NOSUCH=1", kUsageLine},
      {"--version", "Quorvane BBS Quips 1.00\n"},
      {"--version SYSOP TQ_COM1=/nonexistent", "Quorvane BBS Quips 1.00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    TmuxSession session;
    session.WriteFile("--HELP", "DOOR.SYS\r\nBoard\r\nPat\r\nSysop\r\n");
    session.Run(ShellQuote(QUIPS_BINARY) + " " + c.arguments + " >answer 2>errors",
                "TQ_TRACE=uart TQ_CONSOLE=/nonexistent TQ_MONITOR=monitor");
    EXPECT_EQ(session.ExitStatus(), 0);
    const std::string answer = FileText(session.directory() + "/answer");
    EXPECT_TRUE(answer.starts_with(c.begins)) << answer;
    EXPECT_EQ(FileText(session.directory() + "/errors"), "");
    EXPECT_EQ(NamesIn(session.directory()),
              (std::set<std::string>{"--HELP", "answer", "errors", "exit-status"}));
  }
}

TEST(Help, TheVersionNamesTheDoorTheKitAndTheBuild) {
  TmuxSession session;
  session.Run(ShellQuote(QUIPS_BINARY) + " --version >answer");
  EXPECT_EQ(session.ExitStatus(), 0);
  const std::string answer = FileText(session.directory() + "/answer");
  EXPECT_TRUE(
      std::regex_match(answer, std::regex("Quorvane BBS Quips 1\\.00\n"
                                          "Door kit Thornquiver 4\\.0C\n"
                                          "Build ([0-9a-f]{12}(-dirty)? \\(\\d{4}-\\d{2}-\\d{2}\\)"
                                          "|unknown)\n")))
      << answer;
}

TEST(Help, TheHelpEndsWithTheReadmesPointer) {
  TmuxSession session;
  session.Run(ShellQuote(QUIPS_BINARY) + " --help >answer");
  EXPECT_EQ(session.ExitStatus(), 0);
  const std::string answer = FileText(session.directory() + "/answer");
  EXPECT_TRUE(
      answer.ends_with("More in quips(1) and in the README (README.md in the source, or\n"
                       "/usr/share/doc/quips/README.md where the package is installed).\n"))
      << answer;
}

// Only these words, as written, ask: any other first argument names the configuration file.
TEST(Help, OtherFirstArgumentsStillNameTheConfigurationFile) {
  const struct {
    const char* argument;
    const char* name;
  } cases[] = {
      {"--HELP", "--HELP"}, {"--helpme", "--HELPME"}, {"-H", "-H"}, {"-version", "-VERSION"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    TmuxSession session;
    session.Run(ShellQuote(QUIPS_BINARY) + " " + c.argument + " LOCAL");
    EXPECT_EQ(session.ExitStatus(), 0);
    EXPECT_EQ(session.OutputOfRun(),
              "Configuration file ( " + std::string(c.name) + " ) not found!\n")
        << session.Screen();
  }
}

TEST(Help, TheMonitorShowsItsUsageAndExitsWithZero) {
  for (const char* argument : {"--help", "-h"}) {
    SCOPED_TRACE(argument);
    TmuxSession session;
    session.Run(ShellQuote(QUIPS_MONITOR_BINARY) + " " + argument + " >answer 2>errors");
    EXPECT_EQ(session.ExitStatus(), 0);
    EXPECT_TRUE(FileText(session.directory() + "/answer").starts_with("Usage: quips-monitor"))
        << FileText(session.directory() + "/answer");
    EXPECT_EQ(FileText(session.directory() + "/errors"), "");
  }
}

}  // namespace
