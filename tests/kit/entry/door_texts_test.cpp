// The door's help, version and monitor usage, from another door's identity than the quips
// door's (whose texts the whole-door tests read from the program).
#include "kit/entry/door_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Build and monitor_manual are left out here, so they keep their defaults; a test that needs
// another value changes its own copy of this identity.
constexpr kit::DoorIdentity kHello = {
    .name = "hello",
    .title = "Hello Door",
    .version = "1.0",
    .about = "A door that greets the caller.\n",
    .closing = "The exit code is always 0.\n",
};

// The start, one entry in the middle and the end are compared apart, so the kit's wording between
// them can change without touching this test.
TEST(DoorTexts, TheHelpIsTheDoorsUsageAndWordsAroundTheKits) {
  const std::string help = kit::HelpOrVersion(kHello, "--help").value();
  EXPECT_TRUE(
      help.starts_with("Usage: hello DOORCONF.CFG [keywords] [settings]\n"
                       "       hello --help | -h | --version\n"
                       "\n"
                       "A door that greets the caller.\n"
                       "DOORCONF.CFG has four lines: "))
      << help;
  // The line break and blanks in front tie the entry to the start of its line, and the text after
  // it fixes TQ_DROPFILE as the entry that follows.
  EXPECT_NE(help.find("\n  TQ_MONITOR             the folder where doors listen for "
                      "hello-monitor\n  TQ_DROPFILE "),
            std::string::npos)
      << help;
  EXPECT_TRUE(
      help.ends_with("the board's socket carries no telnet\n"
                     "\n"
                     "The exit code is always 0.\n"))
      << help;
  EXPECT_EQ(kit::HelpOrVersion(kHello, "-h"), help);
  // An empty closing must take its separating blank line with it: the help then ends right after
  // the last line of the kit's own text.
  kit::DoorIdentity without_closing = kHello;
  without_closing.closing = "";
  EXPECT_TRUE(kit::HelpOrVersion(without_closing, "--help")
                  ->ends_with("  raw (TQ_DOOR32 only)   the board's socket carries no telnet\n"));
}

TEST(DoorTexts, TheVersionNamesTheDoorTheKitAndABuildWhenThereIsOne) {
  // The whole text is compared, so an identity with no build may leave neither an empty Build line
  // nor a spare line break.
  EXPECT_EQ(kit::HelpOrVersion(kHello, "--version"), "Hello Door 1.0\nDoor kit Thornquiver 4.0C\n");
  kit::DoorIdentity built = kHello;
  built.build = "1b28b07c5f3a (2026-01-02)";
  EXPECT_EQ(kit::HelpOrVersion(built, "--version"),
            "Hello Door 1.0\nDoor kit Thornquiver 4.0C\nBuild 1b28b07c5f3a (2026-01-02)\n");
}

// Anything else names the configuration file, whatever it looks like.
TEST(DoorTexts, OtherArgumentsAreNoQuestion) {
  // Only the exact spelling is a question: capitals, a single dash before the whole word, an added
  // value, no dashes or an empty argument all give nullopt.
  for (const char* argument : {"DOORCONF.CFG", "--HELP", "-help", "--version=1", "help", ""})
    EXPECT_EQ(kit::HelpOrVersion(kHello, argument), std::nullopt) << argument;
}

TEST(DoorTexts, TheMonitorsUsageNamesTheDoorsMonitor) {
  const std::string usage = kit::MonitorUsage(kHello);
  EXPECT_TRUE(
      usage.starts_with("Usage: hello-monitor               lists the running doors\n"
                        "       hello-monitor NODE          attaches to the door on "
                        "that node\n"))
      << usage;
  // The line break straight after "this" shows that the manual page goes unmentioned while
  // monitor_manual is off.
  EXPECT_NE(usage.find("       hello-monitor --help        shows this\n"), std::string::npos);
  EXPECT_NE(usage.find("$XDG_RUNTIME_DIR/hello-monitor and\n/tmp/hello-monitor-UID;"),
            std::string::npos)
      << usage;
  kit::DoorIdentity with_manual = kHello;
  with_manual.monitor_manual = true;
  EXPECT_NE(kit::MonitorUsage(with_manual)
                .find("       hello-monitor --help        shows this; more in hello-monitor(1)\n"),
            std::string::npos);
}

// The host makes folders and files after the name: nothing in it may reach elsewhere.
TEST(DoorTexts, ADoorNameIsLettersDigitsDashesAndUnderscores) {
  // An empty answer means the name is good; "9" shows that a digit may come first, which a dash
  // may not.
  for (const char* name : {"hello", "quips", "Door_2-b", "9"})
    EXPECT_EQ(kit::DoorNameProblem(name), "") << name;
  // The last name ends in the two UTF-8 bytes of an accented letter, so letters here means ASCII
  // ones. The refused name is quoted back byte for byte.
  for (const char* name : {"", "-x", "a/b", "..", "../x", "a b", "hello.door", "caf\xc3\xa9"})
    EXPECT_EQ(kit::DoorNameProblem(name), "Not a door name: \"" + std::string(name) +
                                              "\" (letters, digits, - and _, not beginning with -)")
        << name;
}

}  // namespace
