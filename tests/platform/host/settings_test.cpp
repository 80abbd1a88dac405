/*
 * Follows settings of the form TQ_NAME=value from the command line and the environment into
 * HostSettings. TakeSettingArguments separates them from the other arguments and reports unknown
 * names; ReadHostSettings joins what was taken with the environment and judges the trace value.
 * The environment belongs to the whole process, so the tests set and unset the variables they rely
 * on.
 */
#include "platform/host/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace host {
namespace {

TEST(SettingArguments, SettingsAreTakenOutWholeTheRestStays) {
  using Arguments = std::vector<std::string>;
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
      {{"tq_dropfile=/my bbs/node 1/DOOR.SYS", "conf.cfg", "Tq_Com1=tcp:Board.example:5000"},
       {"conf.cfg"},
       "/my bbs/node 1/DOOR.SYS",
       "tcp:Board.example:5000",
       ""},
      // The last one given counts; an empty value is as good as none.
      {{"c.cfg", "TQ_COM1=stdio", "TQ_COM1=fd:5,telnet", "TQ_DROPFILE="},
       {"c.cfg"},
       "",
       "fd:5,telnet",
       ""},
      // Not settings: no "=", or not beginning with TQ_.
      {{"c.cfg", "TQ_LOCAL", "XTQ_COM1=stdio", "LOCKED:38400"},
       {"c.cfg", "TQ_LOCAL", "XTQ_COM1=stdio", "LOCKED:38400"},
       "",
       "",
       ""},
      // A mistyped setting is named rather than searched for keywords.
      {{"c.cfg", "TQ_DROPFIEL=/bbs/local/door.sys", "TQ_COM5=stdio"},
       {"c.cfg"},
       "",
       "",
       "Not a setting of this door: TQ_DROPFIEL (on the command line)"},
  };
  // Cases that expect an empty value would otherwise pick up what the shell running the tests had
  // set.
  unsetenv("TQ_COM1");
  unsetenv("TQ_DROPFILE");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const SettingArguments taken = TakeSettingArguments(c.arguments);
    EXPECT_EQ(taken.rest, c.rest);
    // In the last case two unknown settings leave the rest, but the error names just the first,
    // TQ_DROPFIEL.
    EXPECT_EQ(taken.error, c.error);
    const HostSettings settings = ReadHostSettings(taken);
    EXPECT_EQ(settings.drop_file, c.drop_file);
    // The lines count from 0, so COM1 is entry 0 and COM2 entry 1.
    EXPECT_EQ(settings.com_lines[0], c.com1);
  }
}

TEST(SettingArguments, AnArgumentWinsOverTheEnvironment) {
  setenv("TQ_COM2", "stdio", 1);
  setenv("TQ_DOOR32", "paced", 1);
  const HostSettings settings = ReadHostSettings(TakeSettingArguments(
      {"c.cfg", "TQ_COM2=fd:3", "TQ_console=none", "TQ_MONITOR=/run/Quips", "TQ_DRIVE_C=/bbs"}));
  EXPECT_EQ(settings.com_lines[1], "fd:3");
  // Given in the environment alone: arguments override setting by setting and do not shut the
  // environment out.
  EXPECT_EQ(settings.door32, "paced");
  EXPECT_EQ(settings.console, "none");
  EXPECT_EQ(settings.monitor_folder, "/run/Quips");
  // Drives count from A as 0, which makes C entry 2.
  EXPECT_EQ(settings.drive_roots[2], "/bbs");
  // Read without arguments, the environment's own value shows again, so the override did not
  // change it.
  EXPECT_EQ(ReadHostSettings().com_lines[1], "stdio");
  unsetenv("TQ_COM2");
  unsetenv("TQ_DOOR32");
}

TEST(SettingArguments, TheTraceNamesItsFileOrIsRefused) {
  // The bare word gets the default file name, and what follows the colon is kept whole, spaces
  // included. A colon with nothing after it is refused, as is the word in capitals: names may be
  // in either case, values may not.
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
  unsetenv("TQ_TRACE");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const SettingArguments taken = TakeSettingArguments({"c.cfg", "tq_trace=" + c.value});
    EXPECT_EQ(taken.rest, std::vector<std::string>{"c.cfg"});
    // Taking the arguments does not judge the value; a bad one is reported in settings.error
    // below.
    EXPECT_EQ(taken.error, "");
    const HostSettings settings = ReadHostSettings(taken);
    EXPECT_EQ(settings.port_trace, c.file);
    EXPECT_EQ(settings.error, c.error);
  }
  // A value from the environment passes the same check, and a shortened word is no match.
  setenv("TQ_TRACE", "port", 1);
  EXPECT_EQ(ReadHostSettings().error,
            "Not a trace of this door: TQ_TRACE=port (ports, or ports:FILE)");
  unsetenv("TQ_TRACE");
}

}  // namespace
}  // namespace host
