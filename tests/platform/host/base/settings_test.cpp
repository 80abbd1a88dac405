#include "platform/host/base/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace host {
namespace {

using Arguments = std::vector<std::string>;

// The arguments of the README's socket recipe, before whatever a board fills in after them.
const Arguments kRecipe = {"DOORCONF.CFG", "TQ_DROPFILE=/bbs/node1/door32.sys"};

Arguments AfterTheRecipe(const Arguments& injected) {
  Arguments arguments = kRecipe;
  arguments.insert(arguments.end(), injected.begin(), injected.end());
  return arguments;
}

// Each test starts from an environment without settings and leaves it so.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    for (const char* name :
         {"TQ_COM1", "TQ_COM2", "TQ_COM3", "TQ_COM4", "TQ_CONSOLE", "TQ_MONO", "TQ_BELL",
          "TQ_SHARE", "TQ_MONITOR", "TQ_DOOR32", "TQ_DROPFILE", "TQ_TRACE", "TQ_DRIVE_C"})
      unsetenv(name);
  }
};

TEST_F(Settings, SettingArgumentsAreTakenOutWholeTheRestStays) {
  const struct {
    Arguments arguments;
    Arguments rest;
    std::string drop_file, com1, error;
  } cases[] = {
      // Paths holding keyword words keep their case and never reach the keyword search.
      {{"DOORCONF.CFG", "TQ_DROPFILE=/bbs/Local/sysop/door32.sys", "NETWORK"},
       {"DOORCONF.CFG", "NETWORK"},
       "/bbs/Local/sysop/door32.sys",
       "",
       ""},
      {{"tq_dropfile=/my bbs/node 1/DOOR.SYS", "conf.cfg", "Tq_Com1=tcp:127.0.0.1:5000"},
       {"conf.cfg"},
       "/my bbs/node 1/DOOR.SYS",
       "tcp:127.0.0.1:5000",
       ""},
      // An empty value is as good as none.
      {{"c.cfg", "TQ_COM1=fd:5,telnet", "TQ_DROPFILE="}, {"c.cfg"}, "", "fd:5,telnet", ""},
      // Not settings: no "=", or not beginning with TQ_.
      {{"c.cfg", "TQ_LOCAL", "XTQ_COM1=stdio", "LOCKED:38400"},
       {"c.cfg", "TQ_LOCAL", "XTQ_COM1=stdio", "LOCKED:38400"},
       "",
       "",
       ""},
      // A mistyped setting is named rather than searched for keywords, its control characters
      // kept off the sysop's terminal.
      {{"c.cfg", "TQ_DROPFIEL=/bbs/local/door.sys", "TQ_COM5=stdio"},
       {"c.cfg"},
       "",
       "",
       "Not a setting of this door: TQ_DROPFIEL (on the command line)"},
      {{"c.cfg", "TQ_\x1b]2;pwned\a=1"},
       {"c.cfg"},
       "",
       "",
       "Not a setting of this door: TQ_?]2;PWNED? (on the command line)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const SettingArguments taken = TakeSettingArguments(c.arguments);
    EXPECT_EQ(taken.rest, c.rest);
    const HostSettings settings = ReadHostSettings(taken);
    EXPECT_EQ(settings.error, c.error);
    EXPECT_EQ(settings.drop_file, c.drop_file);
    EXPECT_EQ(settings.com_lines[0], c.com1);
  }
}

// A caller's alias in an argument ("TQ_DROPFILE=/bbs/node2/door32.sys") must not take over a
// setting the board gave before it: every setting given twice stops the door, whatever the
// values and the letter case, and neither value is taken over the first.
TEST_F(Settings, EverySettingGivenTwiceAmongTheArgumentsIsNamed) {
  const struct {
    Arguments injected;
    std::string name;
  } cases[] = {
      {{"TQ_DROPFILE=/bbs/node2/door32.sys"}, "TQ_DROPFILE"},
      {{"tq_dropfile=/bbs/node1/door32.sys"}, "TQ_DROPFILE"},
      {{"TQ_COM1=stdio", "TQ_COM1=fd:5"}, "TQ_COM1"},
      {{"TQ_COM2=fd:4", "TQ_COM2=tcp:127.0.0.1:23"}, "TQ_COM2"},
      {{"TQ_COM3=stdio", "TQ_COM3=stdio"}, "TQ_COM3"},
      {{"TQ_COM4=fd:7", "Tq_Com4=fd:7"}, "TQ_COM4"},
      {{"TQ_CONSOLE=none", "TQ_CONSOLE=tty"}, "TQ_CONSOLE"},
      {{"TQ_MONO=1", "TQ_MONO=0"}, "TQ_MONO"},
      {{"TQ_BELL=off", "TQ_BELL=tty"}, "TQ_BELL"},
      {{"TQ_SHARE=1", "TQ_SHARE="}, "TQ_SHARE"},
      {{"TQ_DOOR32=utf8", "TQ_DOOR32=paced"}, "TQ_DOOR32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.injected.back());
    const SettingArguments taken = TakeSettingArguments(AfterTheRecipe(c.injected));
    EXPECT_EQ(taken.rest, Arguments{"DOORCONF.CFG"});
    const HostSettings settings = ReadHostSettings(taken);
    EXPECT_EQ(settings.error, c.name + " is given twice on the command line");
    EXPECT_EQ(settings.drop_file, "/bbs/node1/door32.sys");
  }
}

// What makes or opens a file or a device, or listens, is never taken from an argument; the
// door says where it belongs. What an argument may give stays open to the boards' recipes.
TEST_F(Settings, WhatOpensFilesOrListensIsNeverTakenFromAnArgument) {
  const std::string belongs =
      " belongs in the environment or the configuration file, not an argument";
  const struct {
    std::string argument, refused;
  } cases[] = {
      {"TQ_TRACE=ports", "TQ_TRACE"},
      {"tq_trace=ports:/home/sysop/.profile", "TQ_TRACE"},
      {"TQ_TRACE=", "TQ_TRACE"},
      {"TQ_MONITOR=/tmp/elsewhere", "TQ_MONITOR"},
      {"TQ_DRIVE_C=/", "TQ_DRIVE_C"},
      {"TQ_DRIVE_Z=/home", "TQ_DRIVE_Z"},
      {"TQ_CONSOLE=/dev/tty1", "TQ_CONSOLE naming a device"},
      {"TQ_CONSOLE=TTY", "TQ_CONSOLE naming a device"},
      {"TQ_COM1=/dev/ttyS0", "TQ_COM1 naming a device"},
      {"TQ_COM2=/home/sysop/.profile,paced", "TQ_COM2 naming a device"},
      {"TQ_COM1=listen:0.0.0.0:0", "TQ_COM1 with a listen: line"},
      {"TQ_COM4=listen:127.0.0.1:2323,telnet", "TQ_COM4 with a listen: line"},
      {"TQ_COM1=tcp:10.0.0.1:23", "TQ_COM1 with a tcp: line to another host than loopback"},
      {"TQ_COM2=tcp:0.0.0.0:23", "TQ_COM2 with a tcp: line to another host than loopback"},
      {"TQ_COM2=tcp:localhost:23", "TQ_COM2 with a tcp: line to another host than loopback"},
      {"TQ_COM2=tcp:board.example:23", "TQ_COM2 with a tcp: line to another host than loopback"},
      {"TQ_COM3=tcp:[::ffff:10.0.0.1]:23",
       "TQ_COM3 with a tcp: line to another host than loopback"},
      {"TQ_COM3=tcp:[2001:db8::1]:23,telnet",
       "TQ_COM3 with a tcp: line to another host than loopback"},
      // Open to an argument: lines that open nothing by name, and loopback.
      {"TQ_CONSOLE=none", ""},
      {"TQ_CONSOLE=tty", ""},
      {"TQ_CONSOLE=", ""},
      {"TQ_COM1=stdio", ""},
      {"TQ_COM1=fd:5,telnet,utf8", ""},
      {"TQ_COM1=tcp:127.0.0.1:5000", ""},
      {"TQ_COM1=tcp:127.45.6.7:5000,paced", ""},
      {"TQ_COM1=tcp:[::1]:5000", ""},
      // A line the door cannot read opens nothing; opening the port says what is wrong.
      {"TQ_COM1=serial0", ""},
      {"TQ_MONO=1", ""},
      {"TQ_DOOR32=utf8,paced", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const SettingArguments taken = TakeSettingArguments(AfterTheRecipe({c.argument}));
    EXPECT_EQ(taken.rest, Arguments{"DOORCONF.CFG"});
    EXPECT_EQ(taken.error, c.refused.empty() ? "" : c.refused + belongs);
    EXPECT_EQ(taken.settings.size(), c.refused.empty() ? 2u : 1u);
    const HostSettings settings = ReadHostSettings(taken);
    EXPECT_EQ(settings.port_trace, "");
    EXPECT_EQ(settings.monitor_folder, "");
    EXPECT_EQ(settings.drive_roots[2], "");
  }
}

// Beside the environment an argument may only say the same again: a second value stops the
// door, and the environment's is the one the console opens with meanwhile.
TEST_F(Settings, AnArgumentBesideTheEnvironmentMustAgreeWithIt) {
  const struct {
    std::string name, environment, argument;
  } cases[] = {
      {"TQ_DROPFILE", "/bbs/node1/door32.sys", "/bbs/node2/door32.sys"},
      {"TQ_COM1", "stdio", "fd:0"},
      {"TQ_COM2", "tcp:127.0.0.1:5000", "tcp:127.0.0.1:5001"},
      {"TQ_CONSOLE", "none", "tty"},
      {"TQ_MONO", "1", "0"},
      {"TQ_BELL", "off", "tty"},
      {"TQ_SHARE", "0", "1"},
      {"TQ_DOOR32", "paced", "utf8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    setenv(c.name.c_str(), c.environment.c_str(), 1);
    const auto given = [&](const std::string& value) {
      return ReadHostSettings(TakeSettingArguments({"c.cfg", c.name + "=" + value}));
    };
    EXPECT_EQ(given(c.environment).error, "");
    EXPECT_EQ(given("").error, "");
    const HostSettings other = given(c.argument);
    EXPECT_EQ(other.error,
              c.name + " is given one value in the environment and another on the command line");
    if (c.name == "TQ_DROPFILE") {
      EXPECT_EQ(other.drop_file, c.environment);
    }
    if (c.name == "TQ_COM1") {
      EXPECT_EQ(other.com_lines[0], c.environment);
    }
    if (c.name == "TQ_CONSOLE") {
      EXPECT_EQ(other.console, c.environment);
    }
  }
}

// A board with no environment of its own for the door has the configuration file's lines after
// the fourth: every setting may stand there, the sysop's own ones included.
TEST_F(Settings, TheConfigurationsLaterLinesGiveEverySetting) {
  const ConfiguredSettings configured = ReadConfiguredSettings(
      {"; the host's settings for node 1", "", "TQ_TRACE=ports:/var/log/Node 1.trace",
       "  tq_monitor=/run/quips", "\tTQ_DRIVE_C=/bbs/c", "TQ_CONSOLE=/dev/tty5",
       "TQ_COM1=listen:0.0.0.0:2323,telnet", "TQ_COM2=/dev/ttyS1", "TQ_COM3=tcp:board.example:23",
       "TQ_DROPFILE=/bbs/node1/DOOR.SYS", "TQ_MONO=1", "the board's own note: TQ_TRACE=ports"},
      "DOORCONF.CFG");
  EXPECT_EQ(configured.error, "");
  const HostSettings s = ReadHostSettings({}, configured);
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.port_trace, "/var/log/Node 1.trace");
  EXPECT_EQ(s.monitor_folder, "/run/quips");
  EXPECT_EQ(s.drive_roots[2], "/bbs/c");
  EXPECT_EQ(s.console, "/dev/tty5");
  EXPECT_EQ(s.com_lines[0], "listen:0.0.0.0:2323,telnet");
  EXPECT_EQ(s.com_lines[1], "/dev/ttyS1");
  EXPECT_EQ(s.com_lines[2], "tcp:board.example:23");
  EXPECT_EQ(s.drop_file, "/bbs/node1/DOOR.SYS");
  EXPECT_TRUE(s.monochrome);

  // The same values again in the environment and in the arguments are no conflict.
  setenv("TQ_COM3", "tcp:board.example:23", 1);
  EXPECT_EQ(ReadHostSettings(TakeSettingArguments({"c.cfg", "TQ_DROPFILE=/bbs/node1/DOOR.SYS"}),
                             configured)
                .error,
            "");
  // Another value is, wherever it stands; the argument is named after the configuration.
  setenv("TQ_COM3", "stdio", 1);
  EXPECT_EQ(ReadHostSettings({}, configured).error,
            "TQ_COM3 is given one value in the environment and another in the configuration file");
  unsetenv("TQ_COM3");
  EXPECT_EQ(ReadHostSettings(TakeSettingArguments({"c.cfg", "TQ_MONO=0"}), configured).error,
            "TQ_MONO is given one value in the configuration file and another on the command line");
}

// A line that begins with TQ_ and is no setting, or a setting given twice, is named with its
// line number; the four lines before it are not counted among "later".
TEST_F(Settings, AMalformedConfigurationLineIsNamed) {
  const struct {
    std::vector<std::string> lines;
    std::string error;
  } cases[] = {
      {{"TQ_COM1 stdio"}, "Not a setting of this door: TQ_COM1 STDIO (DOORCONF.CFG, line 5)"},
      {{"", "TQ_COM5=stdio"}, "Not a setting of this door: TQ_COM5 (DOORCONF.CFG, line 6)"},
      {{"tq_dropfiel=/bbs/door.sys"},
       "Not a setting of this door: TQ_DROPFIEL (DOORCONF.CFG, line 5)"},
      {{"TQ_MONO"}, "Not a setting of this door: TQ_MONO (DOORCONF.CFG, line 5)"},
      {{"TQ_COM1=stdio", "x", "tq_com1=stdio"},
       "TQ_COM1 is given twice in DOORCONF.CFG, lines 5 and 7"},
      {{"TQ_TRACE=port"}, "Not a trace of this door: TQ_TRACE=port (ports, or ports:FILE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    EXPECT_EQ(ReadHostSettings({}, ReadConfiguredSettings(c.lines, "DOORCONF.CFG")).error, c.error);
  }
  // The arguments' own error comes first.
  EXPECT_EQ(ReadHostSettings(TakeSettingArguments({"c.cfg", "TQ_MONITOR=/tmp"}),
                             ReadConfiguredSettings({"TQ_MONO"}, "DOORCONF.CFG"))
                .error,
            "TQ_MONITOR belongs in the environment or the configuration file, not an argument");
}

TEST_F(Settings, TheTraceNamesItsFileOrIsRefused) {
  const struct {
    std::string value, file, error;
  } cases[] = {
      {"", "", ""},
      {"ports", "quips-ports.trace", ""},
      {"ports:/var/log/Node 1.trace", "/var/log/Node 1.trace", ""},
      {"ports:", "", "Not a trace of this door: TQ_TRACE=ports: (ports, or ports:FILE)"},
      {"PORTS", "", "Not a trace of this door: TQ_TRACE=PORTS (ports, or ports:FILE)"},
      {"uart", "", "Not a trace of this door: TQ_TRACE=uart (ports, or ports:FILE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    unsetenv("TQ_TRACE");
    const HostSettings configured =
        ReadHostSettings({}, ReadConfiguredSettings({"TQ_TRACE=" + c.value}, "c.cfg"));
    EXPECT_EQ(configured.port_trace, c.file);
    EXPECT_EQ(configured.error, c.error);
    setenv("TQ_TRACE", c.value.c_str(), 1);
    const HostSettings from_environment = ReadHostSettings();
    EXPECT_EQ(from_environment.port_trace, c.file);
    EXPECT_EQ(from_environment.error, c.error);
  }
}

}  // namespace
}  // namespace host
