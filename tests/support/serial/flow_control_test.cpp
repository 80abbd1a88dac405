/*
 * Checks what holds the driver's output back and what lets it go: CTS, XON/XOFF, pacing and
 * suspension, along with the modem status and control lines. A test feeds bytes or line states
 * into the scripted line and advances the machine. Step lets pending interrupts be served, while
 * StepTicks also runs the timer tick, on which the driver restarts output and collects leftover
 * bytes.
 */
#include <gtest/gtest.h>

#include "tests/support/serial/serial_fixture.h"

namespace {

using testing_support::SerialTest;

constexpr machine::ModemStatus kCtsDown{.dcd = true, .cts = false, .dsr = true};
constexpr machine::ModemStatus kCtsUp{.dcd = true, .cts = true, .dsr = true};

TEST_F(SerialTest, CtsLowHoldsOutputUntilItRises) {
  ASSERT_EQ(Open(), 0);
  int status = 99;
  serial::ComCtsFlowOn(1, status);
  line_.SetStatus(kCtsDown);
  // The driver has to sample the drop before the write, or the text could start while it still
  // believes CTS is up.
  machine::Step();
  ASSERT_EQ(Write("wait for it"), 0);
  machine::StepTicks(5);
  EXPECT_EQ(line_.Sent(), "");
  line_.SetStatus(kCtsUp);
  machine::Step();  // the modem status interrupt restarts it, no tick needed
  EXPECT_EQ(line_.Sent(), "wait for it");
}

TEST_F(SerialTest, LinePushbackActsAsCtsLow) {
  ASSERT_EQ(Open(), 0);
  int status = 99;
  serial::ComCtsFlowOn(1, status);
  // The line takes no bytes although its CTS status is never lowered here.
  line_.AcceptOnly(0);
  const std::string text(6000, 'b');
  ASSERT_EQ(Write(text), 0);
  machine::StepTicks(3);
  EXPECT_GT(Pending(), 0) << "the driver stopped at CTS low";
  line_.AcceptAll();
  machine::StepTicks(1);
  EXPECT_EQ(line_.Sent(), text);
  EXPECT_EQ(Pending(), 0);
}

TEST_F(SerialTest, WithoutCtsFlowOutputIgnoresCts) {
  ASSERT_EQ(Open(), 0);
  line_.SetStatus(kCtsDown);
  machine::Step();
  ASSERT_EQ(Write("regardless"), 0);
  machine::Step();
  EXPECT_EQ(line_.Sent(), "regardless");
}

TEST_F(SerialTest, XonXoffStopsAndRestartsOutput) {
  ASSERT_EQ(Open(), 0);
  int status = 99;
  serial::ComXonXoffOn(1, status);
  // Split because b is a hex digit and would be read as part of the \x13 escape; the same goes for
  // \x11 and c below.
  line_.Feed(
      "a\x13"
      "b");  // XOFF, then a byte while stopped
  machine::Step();
  ASSERT_EQ(Write("later"), 0);
  machine::StepTicks(3);
  EXPECT_EQ(line_.Sent(), "");
  line_.Feed(
      "\x11"
      "c");
  machine::Step();
  machine::StepTicks(1);
  EXPECT_EQ(line_.Sent(), "later");
  EXPECT_EQ(Read(), "ac") << "XOFF, XON and what came while stopped are not stored";
  line_.Feed("\x11");
  machine::Step();
  EXPECT_EQ(Read(), "\x11") << "XON while running is an ordinary byte";
}

TEST_F(SerialTest, XoffTimesOutAfter546Ticks) {
  ASSERT_EQ(Open(), 0);
  int status = 99;
  serial::ComXonXoffOn(1, status);
  // The XON character comes first, so the S fed next stops the output.
  serial::ComSetXonXoffChars(1, 'Q', 'S', status);
  line_.Feed("S");
  machine::Step();
  ASSERT_EQ(Write("x"), 0);
  // The tick runs about 18.2 times a second, so 546 ticks are some 30 seconds. 540 falls short of
  // the limit and 550 in all is past it.
  machine::StepTicks(540);
  EXPECT_EQ(line_.Sent(), "");
  machine::StepTicks(10);
  EXPECT_EQ(line_.Sent(), "x");
}

TEST_F(SerialTest, XonXoffOffClearsStopped) {
  ASSERT_EQ(Open(), 0);
  int status = 99;
  serial::ComXonXoffOn(1, status);
  line_.Feed("\x13");
  machine::Step();
  ASSERT_EQ(Write("go"), 0);
  serial::ComXonXoffOff(1, status);
  machine::StepTicks(1);
  EXPECT_EQ(line_.Sent(), "go");
}

TEST_F(SerialTest, PacingSpacesBytesByTicks) {
  ASSERT_EQ(Open(), 0);
  int status = 99, ticks = -1;
  // Tenths of a second to ticks, 1.82 each, rounded to the nearest: 3 gives 5.46, so 5, and 1
  // gives 1.82, so 2.
  const int cases[][2] = {{10, 18}, {5, 9}, {3, 5}, {1, 2}, {0, 0}};
  for (const auto& c : cases) {
    serial::ComSetPacing(1, c[0], status);
    serial::ComGetPacing(1, ticks, status);
    EXPECT_EQ(ticks, c[1]) << c[0] << " tenths";
  }
  serial::ComSetPacingTicks(1, 2, status);
  ASSERT_EQ(Write("abc"), 0);
  // The first byte goes at once; each further one waits 2 ticks.
  machine::Step();
  EXPECT_EQ(line_.Sent(), "a");
  machine::StepTicks(1);
  EXPECT_EQ(line_.Sent(), "a");
  machine::StepTicks(1);
  EXPECT_EQ(line_.Sent(), "ab");
  machine::StepTicks(2);
  EXPECT_EQ(line_.Sent(), "abc");
}

TEST_F(SerialTest, SuspendLeavesBytesInTheUartUntilTheTickAfterResume) {
  ASSERT_EQ(Open(), 0);
  int status = 99, suspended = -1;
  serial::ComSuspend(1, status);
  ASSERT_EQ(status, 0);
  serial::ComIsSuspended(1, suspended, status);
  EXPECT_EQ(suspended, 1);
  line_.Feed("shell");
  // The tick's own look at the port must leave the bytes alone too while it is suspended.
  machine::StepTicks(4);
  EXPECT_EQ(RxCount(), 0);
  serial::ComResume(1, status);
  ASSERT_EQ(status, 0);
  machine::Step();
  EXPECT_EQ(RxCount(), 0) << "nothing interrupts: the UART raised its line long ago";
  machine::StepTicks(1);
  EXPECT_EQ(Read(), "shell");
}

TEST_F(SerialTest, ModemBitsAreTheLastSampledStatus) {
  ASSERT_EQ(Open(), 0);
  // The array runs from the register's top bit down, so bits[i] is bit 7 - i: carrier is bit 7 and
  // CTS, bit 4, is bits[3].
  int bits[8] = {}, status = 99;
  serial::ComModemBits(1, bits, status);
  EXPECT_EQ(bits[0], 1) << "carrier";
  EXPECT_EQ(bits[3], 1) << "CTS";
  line_.SetStatus({.dcd = false, .cts = true, .dsr = true});
  serial::ComModemBits(1, bits, status);
  EXPECT_EQ(bits[0], 1) << "not sampled yet";
  machine::Step();
  serial::ComModemBits(1, bits, status);
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[2], 1) << "DSR";
  EXPECT_EQ(bits[4], 1) << "delta DCD as sampled";
  int lsr = 0, msr = 0;
  serial::ComStatusRegs(1, lsr, msr, status);
  // DSR 20h + CTS 10h + delta DCD 08h; the carrier bit 80h is gone.
  EXPECT_EQ(msr, 0x38);
  serial::ComLineBits(1, bits, status);
  EXPECT_EQ(bits[2], 1) << "THRE";
}

TEST_F(SerialTest, DtrAndRtsSwitches) {
  ASSERT_EQ(Open(), 0);
  int status = 99;
  serial::ComDtrOff(1, status);
  // Each switch changes its own bit and keeps the rest, OUT2 included, without which a PC's UART
  // could not interrupt.
  EXPECT_EQ(Reg(0x3F8, uart::kMcr), uart::kMcrRts | uart::kMcrOut2);
  serial::ComRtsOff(1, status);
  serial::ComDtrOn(1, status);
  EXPECT_EQ(Reg(0x3F8, uart::kMcr), uart::kMcrDtr | uart::kMcrOut2);
  serial::ComRtsOn(1, status);
  machine::Step();
  EXPECT_EQ(line_.controls().back(), (machine::ModemControl{.dtr = true, .rts = true}));
}

}  // namespace
