// Another program keeps its record lock on the quip store: the door waits for it before
// listing the quips, and a hang-up or a signal still ends the door at once, with the drop file
// written back and the quip files as they were. Nor does a pipe in the store's place hold the
// door.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "door_texts.h"
#include "remote_caller.h"

namespace {

using door_test::DoorSysWrittenBack;
using door_test::ExampleDoorSys;
using door_test::kAddLinePrompt;
using door_test::RemoteCall;

using namespace std::chrono_literals;

class LockHeldElsewhere : public ::testing::TestWithParam<int> {};

TEST_P(LockHeldElsewhere, HangUpEndsTheWait) {
  RemoteCall call;
  call.WriteFile("qv-quips.qps", "a quip\r\n");
  call.WriteFile("qv-quips.log", "PAT 01-02-2026 10:00:00\r\n a quip\r\n");
  call.WriteFile("DOOR.SYS", ExampleDoorSys());
  // A classic record lock of this process: the door is another program to it.
  const int store = open((call.directory() + "/qv-quips.qps").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(store, 0);
  flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(store, F_SETLK, &lock), 0);

  call.StartOnSocket();
  ASSERT_TRUE(call.WaitFor("Interesting", 30s)) << call.Screen() << call.ErrorOutput();
  call.ReadArrived();
  EXPECT_EQ(call.received().find("a quip"), std::string::npos);  // still waiting
  if (GetParam() == 0) {
    call.HangUp();
  } else {
    call.Signal(GetParam());
  }
  EXPECT_EQ(call.WaitForExit(5s), 0) << call.ErrorOutput();
  close(store);
  EXPECT_EQ(call.FileText("DOOR.SYS"), DoorSysWrittenBack());
  EXPECT_EQ(call.FileText("qv-quips.qps"), "a quip\r\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, LockHeldElsewhere, ::testing::Values(0, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "HangUp" : "Sighup");
                         });

// A pipe where the store should be is refused, not opened and waited on: the visit goes on
// without it and the sysop is told.
TEST(PipeAsTheStore, IsRefusedWithAMessage) {
  RemoteCall call;
  ASSERT_EQ(mkfifo((call.directory() + "/qv-quips.qps").c_str(), 0644), 0);
  call.StartOnSocket();
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt, 30s)) << call.Screen() << call.ErrorOutput();
  call.Type("n");
  EXPECT_EQ(call.WaitForExit(5s), 0) << call.ErrorOutput();
  EXPECT_NE(call.ErrorOutput().find("qv-quips.qps is not a regular file\n"), std::string::npos)
      << call.ErrorOutput();
}

}  // namespace
