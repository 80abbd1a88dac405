// The port trace a sysop turns on when a serial line misbehaves: a visit on a socket line with
// TQ_TRACE set, and the file it leaves.
#include <gtest/gtest.h>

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

TEST(PortTrace, AVisitLeavesTheUartsAccessesInTheFile) {
  RemoteCall call;
  call.AddKeywords({"TQ_TRACE=ports"});
  call.StartOnSocket();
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
  // Written out to the end: the driver's close puts the line control back last of all.
  ASSERT_TRUE(trace.ends_with("\n"));
  const std::size_t last_lcr = trace.rfind(" LCR\n");
  ASSERT_NE(last_lcr, std::string::npos);
  EXPECT_EQ(trace.substr(last_lcr - 12, 17), "outb 03FB 00 LCR\n");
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
