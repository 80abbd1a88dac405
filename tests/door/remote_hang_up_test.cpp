// The caller drops the line, or the board or the system ends the door with a signal, at each
// stage of a visit over a socket: the door ends with exit code 0 within two seconds, writes the
// drop file back as after a carrier loss, and leaves its quip files whole.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>

#include "door_texts.h"
#include "remote_caller.h"

namespace {

using door_test::DoorSysAtRate;
using door_test::DoorSysWrittenBack;
using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::kQuipAdded;
using door_test::RemoteCall;

using namespace std::chrono_literals;

std::string Quips(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "quip number " + std::to_string(i) + "\r\n";
  return text;
}

std::string LogPairs(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i)
    text += "CALLER " + std::to_string(i) + " 01-02-2026 10:00:00\r\n quip number " +
            std::to_string(i) + "\r\n";
  return text;
}

// A store of more quips than the door keeps takes a while to list: the caller who stops
// reading holds the door inside the list.
constexpr int kLongList = 20000;
constexpr int kFullStore = 17;

// Files compared without printing megabytes when they differ.
testing::AssertionResult Same(const std::string& got, const std::string& expected) {
  if (got == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return testing::AssertionFailure()
         << got.size() << " bytes, expected " << expected.size() << "; they part at byte " << at
         << ": \"" << got.substr(at, 60) << "\" for \"" << expected.substr(at, 60) << "\"";
}

struct Moment {
  const char* name;
  std::string rate;     // DOOR.SYS's rate
  std::string options;  // after TQ_COM1=fd:N
  int stored;           // quips in the store at the start
  // Brings the visit to the moment; the test drops the line right after.
  std::function<void(RemoteCall&)> reach;
  bool quip_stored;  // the files end with the quip typed
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

class RemoteHangUp : public ::testing::TestWithParam<Moment> {};

TEST_P(RemoteHangUp, EndsAtOnceAndWritesBack) {
  const Moment& moment = GetParam();
  RemoteCall call;
  const std::string store = Quips(1, moment.stored), log = LogPairs(1, moment.stored);
  call.WriteFile("qv-quips.qps", store);
  call.WriteFile("qv-quips.log", log);
  call.WriteFile("DOOR.SYS", DoorSysAtRate(moment.rate));
  call.StartOnSocket(moment.options);
  moment.reach(call);
  call.HangUp();
  const auto hung_up = std::chrono::steady_clock::now();
  EXPECT_EQ(call.WaitForExit(2s), 0) << call.ErrorOutput();
  EXPECT_LT(std::chrono::steady_clock::now() - hung_up, 2s);
  EXPECT_EQ(call.FileText("DOOR.SYS"), DoorSysWrittenBack(moment.rate));
  if (!moment.quip_stored) {
    EXPECT_TRUE(Same(call.FileText("qv-quips.qps"), store));
    EXPECT_TRUE(Same(call.FileText("qv-quips.log"), log));
    return;
  }
  // Full: the oldest quip went with its log pair; the new one is there whole in both files.
  EXPECT_TRUE(Same(call.FileText("qv-quips.qps"), Quips(2, kFullStore) + "Typed in full\r\n"));
  const std::string written_log = call.FileText("qv-quips.log");
  const std::string kept = LogPairs(2, kFullStore);
  ASSERT_TRUE(written_log.starts_with(kept)) << written_log;
  EXPECT_TRUE(
      std::regex_match(written_log.substr(kept.size()),
                       std::regex("SAM CALLER 06-15-2026 10:00:\\d\\d\r\n Typed in full\r\n")))
      << written_log;
}

void ToTheQuestion(RemoteCall& call) {
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt, 30s)) << call.Screen() << call.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RemoteHangUp,
    ::testing::Values(
        Moment{"DuringTheList", "38400", "", kLongList,
               [](RemoteCall& call) {
                 ASSERT_TRUE(call.WaitFor("\"quip number ")) << call.Screen();
                 // The caller reads no more: the socket and the rings fill, the door
                 // waits.
                 std::this_thread::sleep_for(300ms);
                 call.ReadArrived();
                 ASSERT_EQ(call.received().find("add a line?"), std::string::npos);
                 ASSERT_EQ(call.received().find("quip number " + std::to_string(kLongList)),
                           std::string::npos);
               },
               false},
        Moment{"AtTheQuestion", "38400", "", kFullStore, ToTheQuestion, false},
        Moment{"InTheMiddleOfAQuip", "38400", "", kFullStore,
               [](RemoteCall& call) {
                 ToTheQuestion(call);
                 call.Type("y");
                 ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
                 call.Type("Half a qu");
                 ASSERT_TRUE(call.WaitFor(">Half a qu")) << call.Screen();
               },
               false},
        // The caller hangs up as the farewell arrives: the door is in its exit by then.
        Moment{"DuringTheFarewell", "38400", "", kFullStore,
               [](RemoteCall& call) {
                 ToTheQuestion(call);
                 call.Type("y");
                 ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
                 call.Type("Typed in full\r");
                 ASSERT_TRUE(call.WaitFor("Your Quip")) << call.Screen();
               },
               true}),
    [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

// SIGHUP and SIGTERM drop the carrier of the open port; SIGINT from outside does the same.
TEST(RemoteSignal, EachSignalEndsTheVisitThroughTheCarrierLoss) {
  for (const int signal_number : {SIGHUP, SIGTERM, SIGINT}) {
    RemoteCall call;
    call.WriteFile("qv-quips.qps", Quips(1, 3));
    call.StartOnSocket();
    ToTheQuestion(call);
    call.Signal(signal_number);
    EXPECT_EQ(call.WaitForExit(2s), 0) << signal_number;
    EXPECT_EQ(call.FileText("DOOR.SYS"), DoorSysWrittenBack()) << signal_number;
    EXPECT_EQ(call.FileText("qv-quips.qps"), Quips(1, 3));
    // The caller got nothing after the question: the door went on in local mode.
    call.ReadArrived();
    EXPECT_TRUE(call.received().ends_with(":"))
        << call.received().substr(call.received().size() - 40);
  }
}

TEST(RemoteSignal, ASignalWhileTheDoorWaitsForRoom) {
  RemoteCall call;
  call.WriteFile("qv-quips.qps", Quips(1, kLongList));
  call.StartOnSocket();
  // Any quip of the list will do: on a busy machine the first may already have scrolled away.
  ASSERT_TRUE(call.WaitFor("\"quip number ")) << call.Screen();
  std::this_thread::sleep_for(300ms);
  call.Signal(SIGTERM);
  EXPECT_EQ(call.WaitForExit(2s), 0);
  EXPECT_EQ(call.FileText("DOOR.SYS"), DoorSysWrittenBack());
}

TEST(RemoteSignal, ASecondSignalEndsAtOnce) {
  RemoteCall call;
  call.StartOnSocket();
  ToTheQuestion(call);
  call.Signal(SIGTERM);
  call.Signal(SIGTERM);
  EXPECT_EQ(call.WaitForExit(2s), 0);
}

// A board that hangs up while the door is still starting: whenever the signal comes, the door
// ends by its own exit with code 0, and the drop file is as the board wrote it or written back
// whole, never anything else. The board hands the signals over blocked, so that one sent before
// the program has even been loaded waits for it too.
TEST(RemoteSignal, AHangUpInTheFirstMillisecondsEndsCleanly) {
  for (int delay_us = 0; delay_us <= 6000; delay_us += 250) {
    RemoteCall call;
    call.BlockHangUpsAtStart();
    call.StartOnSocket();
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    call.Signal(SIGHUP);
    EXPECT_EQ(call.WaitForExit(), 0) << delay_us << " us\n" << call.ErrorOutput();
    const std::string drop_file = call.FileText("DOOR.SYS");
    EXPECT_TRUE(drop_file == door_test::ExampleDoorSys() || drop_file == DoorSysWrittenBack())
        << delay_us << " us\n"
        << drop_file;
  }
}

// COM1's UART is on IRQ 4, the door is told IRQ 5: no interrupt of the port ever reaches the
// driver, and only the tick service's watchdog serves it. That has to run on time while the
// port has something waiting, so the door still answers within about a second and notices
// the hang-up as quickly (the bounds are generous for a loaded machine; a watchdog left to
// whatever woke the machine took half a minute and more).
TEST(RemoteWrongIrq, TheWatchdogServesThePortOnTime) {
  RemoteCall call;
  call.AddKeywords({"IRQ=5", "ADDR=&H3F8"});
  call.StartOnSocket();
  ToTheQuestion(call);
  call.Type("y");
  EXPECT_TRUE(call.WaitFor(kEnterQuip, 10s)) << call.Screen();
  call.Type("Late but here\r");
  EXPECT_TRUE(call.WaitFor(kQuipAdded, 10s)) << call.Screen();
  EXPECT_EQ(call.FileText("qv-quips.qps"), "Late but here\r\n");
}

TEST(RemoteWrongIrq, AHangUpIsSeenPromptly) {
  RemoteCall call;
  call.AddKeywords({"IRQ=5", "ADDR=&H3F8"});
  call.StartOnSocket();
  ToTheQuestion(call);
  call.HangUp();
  EXPECT_EQ(call.WaitForExit(10s), 0) << call.ErrorOutput();
  EXPECT_EQ(call.FileText("DOOR.SYS"), DoorSysWrittenBack());
}

// A quip and its Enter sent in one write, and at once the line dropped, or the board's signal:
// what reached the door before the carrier went, or before the signal came, is the caller's last
// words, and the quip is stored before the door ends through the carrier loss. Many visits, since
// the signal and the machine's reading of the line race.
TEST(RemoteHangUpLastWords, AQuipSentJustBeforeTheHangUpIsStored) {
  const struct {
    const char* name;
    int signal_number;  // 0: the caller drops the line
  } ends[] = {{"a dropped line", 0}, {"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}};
  for (const auto& end : ends) {
    for (int visit = 0; visit < 20; ++visit) {
      SCOPED_TRACE(std::string(end.name) + ", visit " + std::to_string(visit));
      RemoteCall call;
      call.StartOnSocket();
      ToTheQuestion(call);
      call.Type("y");
      ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
      call.Type("My last words\r");
      if (end.signal_number == 0) {
        call.HangUp();
      } else {
        call.Signal(end.signal_number);
      }
      EXPECT_EQ(call.WaitForExit(), 0);
      EXPECT_EQ(call.FileText("qv-quips.qps"), "My last words\r\n");
      EXPECT_NE(call.FileText("qv-quips.log").find("SAM CALLER"), std::string::npos);
      EXPECT_EQ(call.FileText("DOOR.SYS"), DoorSysWrittenBack());
    }
  }
}

}  // namespace
