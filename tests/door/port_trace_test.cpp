// The port trace a sysop turns on when a serial line misbehaves: a visit on a socket line with
// TQ_TRACE set, and the file it leaves.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "door_texts.h"
#include "remote_caller.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::kQuipAdded;
using door_test::RemoteCall;

bool Holds(const std::string& trace, const std::string& access) {
  return trace.find(" " + access + "\n") != std::string::npos;
}

// The trace's last access to a line control register, or what is wrong. The driver's close
// puts COM1's back last of all, so a trace written out to the end shows "outb 03FB 00 LCR".
std::string LastLineControl(const std::string& trace) {
  if (!trace.ends_with("\n")) return "a torn last line";
  const std::size_t last = trace.rfind(" LCR\n");
  if (last == std::string::npos || last < 12) return "no LCR access";
  return trace.substr(last - 12, 16);
}

TEST(PortTrace, AVisitLeavesTheUartsAccessesInTheFile) {
  RemoteCall call;
  call.StartOnSocket("", {"TQ_TRACE=ports"});
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.Type("Hi\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
  EXPECT_EQ(call.WaitForExit(), 0);
  EXPECT_EQ(call.ErrorOutput(), "");

  const std::string trace = call.FileText("quips-ports.trace");
  EXPECT_TRUE(trace.starts_with("# Port accesses from ")) << trace.substr(0, 200);
  // The driver opens COM1 at 38400 8N1: the divisor latch, then the line control.
  for (const char* access :
       {"outb 03FB 80 LCR", "outb 03F8 03 DLL", "outb 03F9 00 DLM", "outb 03FB 03 LCR"})
    EXPECT_TRUE(Holds(trace, access)) << access;
  // What the caller typed comes in through the receive buffer and goes back out as the echo.
  for (const char* access :
       {"inb  03F8 48 RBR", "inb  03F8 69 RBR", "outb 03F8 48 THR", "outb 03F8 69 THR"})
    EXPECT_TRUE(Holds(trace, access)) << access;
  EXPECT_EQ(LastLineControl(trace), "outb 03FB 00 LCR");
}

// A board that hangs up on the door still gets the whole trace, up to the driver's close.
TEST(PortTrace, AHangUpLeavesTheTraceWhole) {
  RemoteCall call;
  call.StartOnSocket("", {"TQ_TRACE=ports:node1.trace"});
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  call.Signal(SIGHUP);
  EXPECT_EQ(call.WaitForExit(), 0);
  const std::string trace = call.FileText("node1.trace");
  EXPECT_TRUE(Holds(trace, "outb 03FB 03 LCR"));
  EXPECT_EQ(LastLineControl(trace), "outb 03FB 00 LCR");
}

TEST(PortTrace, WithoutTheSettingNoFileAppears) {
  RemoteCall call;
  call.StartOnSocket();
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  call.Type("n");
  EXPECT_EQ(call.WaitForExit(), 0);
  for (const auto& entry : std::filesystem::directory_iterator(call.directory()))
    EXPECT_EQ(entry.path().string().find("trace"), std::string::npos) << entry.path();
}

// A trace that cannot be written leaves the door running without one; a trace the door does
// not know stops it before it starts, as a mistyped setting does.
TEST(PortTrace, ATraceThatCannotBeHadIsOneLine) {
  const struct {
    std::string setting, told;
    bool runs_on;
  } cases[] = {
      {"TQ_TRACE=ports:/nonexistent/ports.trace",
       "The port trace ( /nonexistent/ports.trace ) cannot be opened: No such file or directory\n",
       true},
      {"TQ_TRACE=uart", "Not a trace of this door: TQ_TRACE=uart (ports, or ports:FILE)\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    RemoteCall call;
    call.StartOnSocket("", {c.setting});
    if (c.runs_on) {
      ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
      call.Type("n");
    }
    EXPECT_EQ(call.WaitForExit(), 0);
    EXPECT_EQ(call.ErrorOutput(), c.told);
    EXPECT_EQ(call.FileText("DOOR.SYS") == door_test::ExampleDoorSys(), !c.runs_on);
  }
}

}  // namespace
