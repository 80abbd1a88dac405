/*
 * Checks the receive and transmit rings between the program and the UART: what goes in comes out
 * in order, full rings refuse or count, and flushes, far buffers and error counters behave. Most
 * tests drive the machine by hand, feeding a line or writing text, stepping, then looking at the
 * other end. The last two run the machine thread beside the test, so they wait for results with a
 * time limit instead of counting steps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "platform/machine/machine_thread.h"
#include "tests/support/serial/serial_fixture.h"
#include "tests/support/serial/watched_waiter.h"

namespace {

using testing_support::Eventually;
using testing_support::ScriptLine;
using testing_support::SerialTest;
using testing_support::WatchedWaiter;

TEST_F(SerialTest, WrittenTextReachesTheLineAndIsCounted) {
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(Write("hello, caller"), 0);
  // An empty write succeeds and adds nothing, so the count below is the 13 characters of the first
  // text.
  EXPECT_EQ(Write(""), 0);
  machine::Step();
  EXPECT_EQ(line_.Sent(), "hello, caller");
  int sent = 0, pending = 0, status = 99;
  serial::ComTxStatus(1, sent, pending, status);
  EXPECT_EQ(sent, 13);
  EXPECT_EQ(pending, 0);
  serial::ComTxStatus(1, sent, pending, status);
  EXPECT_EQ(sent, 0) << "the count starts again after each call";
}

TEST_F(SerialTest, ReceivedBytesWaitInTheRing) {
  ASSERT_EQ(Open(), 0);
  line_.Feed("abc\r");
  machine::Step();
  EXPECT_EQ(RxCount(), 4);
  int position = -1, status = 99;
  // The position counts from 1 and 0 means not found: the carriage return is the fourth byte of
  // "abc\r".
  serial::ComFindChar(1, '\r', position, status);
  EXPECT_EQ(position, 4);
  serial::ComFindChar(1, 'z', position, status);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(Read(2), "ab");
  std::string into(5, '.');
  int count = 0;
  // The read takes at most the string's size and leaves the rest of it alone: two bytes remain
  // after "ab", so three dots survive.
  serial::ComReadInto(1, into, count, status);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(into, "c\r...");
  EXPECT_EQ(Read(), "");
}

TEST_F(SerialTest, ReadIsLimitedTo1024) {
  ASSERT_EQ(Open(), 0);
  line_.Feed(std::string(1500, 'x'));
  machine::Step();
  EXPECT_EQ(Read(5000).size(), 1024u);
  // 1500 fed less the 1024 read; what the limit cuts off stays in the ring.
  EXPECT_EQ(RxCount(), 476);
}

TEST_F(SerialTest, WriteThatDoesNotFitQueuesNothing) {
  ASSERT_EQ(Open(), 0);
  int status = 99;
  serial::ComCtsFlowOn(1, status);
  // With CTS flow control on, dropping CTS keeps written bytes in the transmit ring, so its fill
  // level can be checked exactly.
  line_.SetStatus({.dcd = true, .cts = false, .dsr = true});
  machine::Step();
  ASSERT_EQ(Write(std::string(500, 'p')), 0);
  machine::Step();
  EXPECT_EQ(Pending(), 500);
  // 500 + 8000 is more than the ring's 8192, and the write is refused whole instead of in part, so
  // a caller can repeat the same text later.
  EXPECT_EQ(Write(std::string(8000, 'q')), -8);
  EXPECT_EQ(Pending(), 500);
  EXPECT_EQ(Write(std::string(8192 - 500, 'r')), 0) << "exactly full is fine";
  line_.SetStatus({.dcd = true, .cts = true, .dsr = true});
  machine::Step();
  EXPECT_EQ(line_.Sent(), std::string(500, 'p') + std::string(8192 - 500, 'r'));
}

TEST_F(SerialTest, FullReceiveRingCountsOverruns) {
  ASSERT_EQ(Open(), 0);
  // Flow control is off here, so nothing holds the line back: 8202 bytes arrive, 8192 are kept and
  // 10 are counted as overruns. The loop allows several passes because one step need not take them
  // all.
  line_.Feed(std::string(8192 + 10, 'o'));
  for (int i = 0; i < 10 && line_.Unread() > 0; ++i) machine::Step();
  EXPECT_EQ(RxCount(), 8192);
  int breaks = -1, framing = -1, parity = -1, overrun = -1, status = 99;
  serial::ComErrorCounts(1, breaks, framing, parity, overrun, status);
  EXPECT_EQ(overrun, 10);
  EXPECT_EQ(breaks + framing + parity, 0);
  serial::ComErrorCounts(1, breaks, framing, parity, overrun, status);
  EXPECT_EQ(overrun, 0) << "reading clears the counters";
}

TEST_F(SerialTest, LineErrorsAreCountedAndBreaksSpaced) {
  ASSERT_EQ(Open(), 0);
  // Breaks count only when spaced in ticks, so time passes before the first and again before the
  // third; the middle one gets none and is left out, giving 2 from three signals.
  machine::StepTicks(3);
  line_.InjectErrors({.break_signal = true, .framing = true});
  machine::Step();
  line_.InjectErrors({.break_signal = true});  // too soon after the last: not another break
  machine::Step();
  machine::StepTicks(3);
  line_.InjectErrors({.break_signal = true, .parity = true});
  machine::Step();
  int breaks = -1, framing = -1, parity = -1, overrun = -1, status = 99;
  serial::ComErrorCounts(1, breaks, framing, parity, overrun, status);
  EXPECT_EQ(breaks, 2);
  EXPECT_EQ(framing, 1);
  EXPECT_EQ(parity, 1);
}

TEST_F(SerialTest, FlushEmptiesOneRing) {
  ASSERT_EQ(Open(), 0);
  line_.Feed("xyz");
  machine::Step();
  int status = 99;
  serial::ComFlushRx(1, status);
  EXPECT_EQ(RxCount(), 0);
  line_.Feed("k");
  machine::Step();
  EXPECT_EQ(Read(), "k");
  // Without the hold the text could leave for the line before the flush, and the test would show
  // nothing about the ring.
  serial::ComTxHoldOn(1, status);
  ASSERT_EQ(Write("held"), 0);
  serial::ComFlushTx(1, status);
  EXPECT_EQ(Pending(), 0);
  serial::ComTxHoldOff(1, status);
  // Time to send after the release, so an empty line proves the bytes were dropped and not merely
  // late.
  machine::StepTicks(2);
  EXPECT_EQ(line_.Sent(), "");
}

TEST_F(SerialTest, FarBuffers) {
  ASSERT_EQ(Open(), 0);
  const machine::FarPtr at{0x3000, 0x0010};
  for (int i = 0; i < 4; ++i) machine::Poke(at.segment, at.offset + i, "far!"[i]);
  int status = 99, count = 0;
  serial::ComWriteFar(1, at, 4, status);
  ASSERT_EQ(status, 0);
  machine::Step();
  EXPECT_EQ(line_.Sent(), "far!");
  line_.Feed("back");
  machine::Step();
  // Three of the four bytes land at offsets 0x0100 to 0x0102, the last being 'c'; the 'k' stays in
  // the ring.
  serial::ComReadFar(1, {0x3000, 0x0100}, 3, count, status);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(machine::Peek(0x3000, 0x0102), 'c');
  EXPECT_EQ(RxCount(), 1);
}

// While the machine thread sleeps the first write after a wait leaves from the writer's own
// pass, which reads no line. The writes after it are the machine thread's, at once beside the
// writer when there is a processor to spare, else gathered; either way they reach the line in a
// few pushes of its buffer rather than one each, and nothing is left when the program waits.
TEST_F(SerialTest, ABurstsFirstWriteLeavesAtOnceAndTheRestInFewPushes) {
  for (const int processors : {1, 2}) {
    SCOPED_TRACE(testing::Message() << processors << " processors");
    machine::PowerOn({.processors = processors});
    ScriptLine line;
    ASSERT_TRUE(machine::AttachComLine(1, &line));
    ASSERT_EQ(Open(), 0);
    WatchedWaiter waiter;
    machine::SetWaiter(&waiter);
    machine::StartMachineThread();
    // The first write leaves in the writer's own pass only while the thread sleeps, so this wait
    // is a precondition for the checks below.
    ASSERT_TRUE(waiter.WaitUntilSleeping());
    // Taken as a baseline because start-up passes may already have received or flushed.
    const int receives = line.Receives(), flushes = line.Flushes();
    ASSERT_EQ(Write("first"), 0);
    EXPECT_EQ(line.Sent(), "first");
    // One flush more and no receive more: the writer's pass pushed the text out without reading
    // the line.
    EXPECT_EQ(line.Flushes(), flushes + 1);
    EXPECT_EQ(line.Receives(), receives);

    constexpr int kTexts = 1000;
    std::string all = "first";
    for (int i = 0; i < kTexts; ++i) {
      const std::string text = "text " + std::to_string(i) + ";";
      all += text;
      while (Write(text) != 0) machine::SendGatheredOutput();  // the ring is full: as a wait does
    }
    // Sends what is still gathered, as the program's wait would; otherwise the tail of the burst
    // might not reach the line.
    machine::SendGatheredOutput();
    EXPECT_TRUE(Eventually([&] { return line.Sent().size() == all.size(); }));
    // The thread stops before the waiter is taken away, since it sleeps inside that object.
    machine::StopMachineThread();
    machine::SetWaiter(nullptr);
    EXPECT_EQ(line.Sent(), all);
    // Fewer than 250 pushes for 1000 texts, which one push per text would exceed.
    EXPECT_LT(line.Flushes() - flushes, kTexts / 4);
    machine::DetachLines();  // before the line goes
  }
}

// Both sides at once: the machine thread serves the UART while this thread reads and writes.
// The caller keeps less in flight than the receive ring holds, as a line at a real rate would.
TEST_F(SerialTest, ThreadedMachineMovesBytesBothWaysIntact) {
  ASSERT_EQ(Open(1, -1152), 0);
  int status = 99;
  serial::ComCtsFlowOn(1, status);
  machine::StartMachineThread();
  std::string out, in;
  // The low byte of i * 31 repeats after 256 bytes; mixing in i >> 8 makes neighbouring blocks
  // differ (byte 0 is 0, byte 256 is 1), so a lost or swapped block shows.
  for (int i = 0; i < 200000; ++i) out.push_back(static_cast<char>((i * 31) ^ (i >> 8)));
  std::size_t written = 0, fed = 0;
  // A stall ends the loop after 20 seconds and then fails at the size checks instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int spin = 0; (written < out.size() || in.size() < out.size()) &&
                     std::chrono::steady_clock::now() < deadline;
       ++spin) {
    // Feeding starts only below 4000 unread bytes and adds at most 1500, so under 5500 are in
    // flight and the 8192-byte ring cannot overflow.
    if (fed < out.size() && fed - in.size() < 4000) {
      const std::size_t n = std::min<std::size_t>(1500, out.size() - fed);
      line_.Feed(out.substr(fed, n));
      fed += n;
    }
    if (written < out.size()) {
      const std::size_t n = std::min<std::size_t>(777, out.size() - written);
      // A refused write queued nothing, so the same slice is tried again on the next round.
      if (Write(out.substr(written, n)) == 0) written += n;
    }
    in += Read();
    // Rounds 0, 128, 256 pass 0 and rounds 64, 192 pass 100000, so the line alternates between
    // refusing and taking output.
    if (spin % 64 == 0) line_.AcceptOnly(spin % 128 == 0 ? 0 : 100000);  // push back at times
  }
  line_.AcceptAll();
  // The transmit ring may still hold bytes when the loop ends; this waits up to 2 seconds (400
  // times 5 ms) for them.
  for (int i = 0; i < 400 && line_.Sent().size() < out.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  machine::StopMachineThread();
  const std::string sent = line_.Sent();
  ASSERT_EQ(in.size(), out.size());
  // Compared inside EXPECT_TRUE so that a failure does not print both 200000-byte strings.
  EXPECT_TRUE(in == out) << "received bytes differ";
  ASSERT_EQ(sent.size(), out.size());
  EXPECT_TRUE(sent == out) << "sent bytes differ";
  int breaks = 0, framing = 0, parity = 0, overrun = -1;
  serial::ComErrorCounts(1, breaks, framing, parity, overrun, status);
  EXPECT_EQ(overrun, 0);
}

}  // namespace
