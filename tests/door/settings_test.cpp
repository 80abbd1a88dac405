// Where the door takes its settings from, as a board starts it: what a board fills into the
// arguments after a recipe's own (a caller's alias may be among them), and the sysop's settings
// in the configuration file's lines after the fourth.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "door_texts.h"
#include "remote_caller.h"
#include "tests/fixtures/files.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::kQuipAdded;
using door_test::RemoteCall;
using testing_support::NamesIn;

const std::string kConfiguration = "DOOR.SYS\r\nQuorvane Test Board\r\nPat\r\nSysop\r\n";
const std::string kBelongs =
    " belongs in the environment or the configuration file, not an argument\n";

// Each argument is put after the socket recipe's own (DOORCONF.CFG and the node's drop file) on
// a node whose line is TQ_COM1 in the environment. The door stops with one line on the sysop's
// screen before it reads or writes anything: every file of the node as it was (another node's
// drop file and a private file of the door's user among them), nothing new in the folder (no
// trace, no monitor folder, no quip files) and not a byte to the caller.
TEST(SettingSources, AnArgumentThatWouldWidenASettingStopsTheDoor) {
  const struct {
    std::vector<std::string> injected;  // "@" stands for the node's folder
    std::string later_lines;            // the configuration's lines after the fourth
    std::string told;
  } cases[] = {
      {{"TQ_DROPFILE=@/OTHER.SYS"}, "", "TQ_DROPFILE is given twice on the command line\n"},
      {{"tq_mono=1", "TQ_MONO=1"}, "", "TQ_MONO is given twice on the command line\n"},
      {{"TQ_COM1=fd:0"},
       "",
       "TQ_COM1 is given one value in the environment and another on the command line\n"},
      {{"TQ_BELL=tty"},
       "TQ_BELL=off\r\n",
       "TQ_BELL is given one value in the configuration file and another on the command line\n"},
      {{"TQ_TRACE=ports:@/private"}, "", "TQ_TRACE" + kBelongs},
      {{"TQ_TRACE=ports"}, "", "TQ_TRACE" + kBelongs},
      {{"TQ_MONITOR=@/monitor"}, "", "TQ_MONITOR" + kBelongs},
      {{"TQ_DRIVE_C=@"}, "", "TQ_DRIVE_C" + kBelongs},
      {{"TQ_CONSOLE=/dev/tty"}, "", "TQ_CONSOLE naming a device" + kBelongs},
      {{"TQ_COM2=@/private"}, "", "TQ_COM2 naming a device" + kBelongs},
      {{"TQ_COM1=listen:0.0.0.0:0"}, "", "TQ_COM1 with a listen: line" + kBelongs},
      {{"TQ_COM2=tcp:192.0.2.1:23"},
       "",
       "TQ_COM2 with a tcp: line to another host than loopback" + kBelongs},
      // The sysop's own file is read as strictly.
      {{},
       "TQ_COM1 stdio\r\n",
       "Not a setting of this door: TQ_COM1 STDIO (DOORCONF.CFG, line 5)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.injected.empty() ? c.later_lines : c.injected.back());
    RemoteCall call;
    const std::string node = call.directory();
    call.WriteFile("DOORCONF.CFG", kConfiguration + c.later_lines);
    call.WriteFile("OTHER.SYS", door_test::ExampleDoorSys());
    call.WriteFile("private", "the door user's own\n");
    chmod((node + "/private").c_str(), 0600);
    const std::set<std::string> before = NamesIn(node);
    std::vector<std::string> arguments = {"TQ_DROPFILE=" + node + "/DOOR.SYS"};
    for (const std::string& argument : c.injected) {
      std::string placed = argument;
      if (const std::size_t at = placed.find('@'); at != std::string::npos)
        placed.replace(at, 1, node);
      arguments.push_back(placed);
    }
    call.AddKeywords(arguments);
    call.StartOnSocket();
    EXPECT_EQ(call.WaitForExit(), 0);
    EXPECT_EQ(call.ErrorOutput(), c.told);
    call.ReadArrived();
    EXPECT_EQ(call.received(), "");
    std::set<std::string> after = NamesIn(node);
    after.erase("door-stderr");
    EXPECT_EQ(after, before);
    // Compared whole but not shown: a trace written over a file would flood the report.
    EXPECT_TRUE(call.FileText("DOOR.SYS") == door_test::ExampleDoorSys());
    EXPECT_TRUE(call.FileText("OTHER.SYS") == door_test::ExampleDoorSys());
    EXPECT_TRUE(call.FileText("private") == "the door user's own\n");
  }
}

// A board that gives its doors no environment of their own: the caller's line, the trace, the
// monitor's folder and a drive all come from the configuration file's lines after the fourth,
// the drop file on that drive.
TEST(SettingSources, TheSysopsSettingsComeFromTheConfigurationsLaterLines) {
  RemoteCall call;
  const std::string node = call.directory();
  call.WriteFile("DOORCONF.CFG",
                 "D:\\DOOR.SYS\r\nQuorvane Test Board\r\nPat\r\nSysop\r\n"
                 "; the host's settings, read by the door alone\r\n"
                 "TQ_COM1=fd:" +
                     std::to_string(door_test::kDoorSocket) +
                     "\r\n"
                     "TQ_TRACE=ports:node1.trace\r\n"
                     "TQ_MONITOR=" +
                     node + "/monitor\r\nTQ_DRIVE_D=" + node + "\r\n");
  call.StartProgram({QUIPS_BINARY, "DOORCONF.CFG"}, {}, RemoteCall::HandOver::kInheritedSocket);
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  bool listening = false;
  for (const std::string& name : NamesIn(node + "/monitor"))
    listening = listening || name.starts_with("node1.");
  EXPECT_TRUE(listening);
  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.Type("From the file\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  EXPECT_EQ(call.ErrorOutput(), "");
  EXPECT_EQ(call.FileText("qv-quips.qps"), "From the file\r\n");
  EXPECT_EQ(call.FileText("DOOR.SYS"), door_test::DoorSysWrittenBack());
  EXPECT_TRUE(call.FileText("node1.trace").starts_with("# Port accesses from "));
}

}  // namespace
