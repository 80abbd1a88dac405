/*
 * Tests the timer tick and the machine thread: ticks stepped by hand, the conversion between
 * elapsed time and ticks, and a running thread that delivers ticks and serial interrupts. Handlers
 * can run on that thread, so they report through atomics, which the tests poll with WaitFor.
 * TearDown stops the thread so that no handler runs on into the next test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/pic.h"
#include "platform/machine/timer_tick.h"
#include "platform/machine/uart.h"
#include "platform/machine/uart_registers.h"
#include "tests/fixtures/script_line.h"

namespace {

using namespace std::chrono_literals;

std::atomic<int> user_ticks{0};
void CountUserTick(machine::Regs&) { ++user_ticks; }

class TickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::PowerOn();
    user_ticks = 0;
    machine::SetVector(machine::kIntUserTick, machine::RegisterHandler(CountUserTick));
  }
  void TearDown() override { machine::StopMachineThread(); }
};

// Polls for about 2 s at most (400 sleeps of 5 ms), then asks once more so that a condition met
// during the last sleep still counts.
template <typename Done>
bool WaitFor(Done done) {
  for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(5ms);
  return done();
}

TEST_F(TickTest, EachTickCountsAndCallsTheUserTick) {
  machine::StepTicks(3);
  EXPECT_EQ(machine::BiosTickCount(), 3u);
  EXPECT_EQ(user_ticks, 3);
  machine::Out(machine::kPicMasterCommand, machine::kPicReadIsr);
  EXPECT_EQ(machine::In(machine::kPicMasterCommand), 0) << "the BIOS ended the interrupt";
}

TEST_F(TickTest, TicksFallDueAtEighteenPointTwoHertz) {
  const machine::MonoTime t0{};
  // 1193182 / 65536 is about 18.2 ticks a second, and only whole ticks count.
  EXPECT_EQ(machine::TicksDue(t0, t0 + 1s), 18);
  EXPECT_EQ(machine::TicksDue(t0, t0 + 1h), 65543);  // 3600 * 1193182 / 65536
  // TickTime gives the first instant at which tick 1000 is due, so one nanosecond earlier just 999
  // are.
  EXPECT_EQ(machine::TicksDue(t0, machine::TickTime(t0, 1000)), 1000);
  EXPECT_EQ(machine::TicksDue(t0, machine::TickTime(t0, 1000) - 1ns), 999);
}

// Nobody asks for ticks: the thread sleeps through them and runs them when woken.
TEST_F(TickTest, IdleThreadRunsElapsedTicksWhenWoken) {
  machine::StartMachineThread();
  // A tick takes about 55 ms, so five of them (275 ms) fit into this sleep.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(user_ticks, 0);
  machine::WakeMachine();
  EXPECT_TRUE(WaitFor([] { return user_ticks >= 5; }));
}

TEST_F(TickTest, WantedTicksRunWithoutAWake) {
  machine::StartMachineThread();
  machine::SetTicksWanted(true);
  EXPECT_TRUE(WaitFor([] { return user_ticks >= 3; }));
  machine::StopMachineThread();
  EXPECT_FALSE(machine::MachineThreadRunning());
}

std::atomic<bool> handler_held_lock{false};
std::atomic<int> handler_runs{0};
void UartHandler(machine::Regs&) {
  handler_held_lock = machine::InterruptsDisabled();
  (void)machine::In(0x3F8);  // take the byte
  ++handler_runs;
  machine::Out(machine::kPicMasterCommand, machine::kPicEoi);
}

TEST_F(TickTest, MachineThreadMovesBytesAndDeliversInterruptsHoldingTheFlag) {
  testing_support::ScriptLine line;
  ASSERT_TRUE(machine::AttachComLine(1, &line));
  machine::SetVector(0x0C, machine::RegisterHandler(UartHandler));
  // 0xE8 leaves mask bit 4 clear, which lets IRQ 4, the line behind vector 0x0C, through.
  machine::Out(machine::kPicMasterData, 0xE8);
  machine::Out(0x3F8 + uart::kMcr, uart::kMcrOut2);
  // With only the receive interrupt enabled, sending 'x' below does not run the handler, so the
  // single run expected at the end belongs to 'y'.
  machine::Out(0x3F8 + uart::kIer, uart::kIerRxData);
  handler_runs = 0;
  machine::StartMachineThread();
  machine::Out(0x3F8, 'x');
  EXPECT_TRUE(WaitFor([&] { return line.Sent() == "x"; }));
  {
    machine::InterruptsOff off;  // the program holds the flag: the handler must wait
    line.Feed("y");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(handler_runs, 0);
  }
  EXPECT_TRUE(WaitFor([] { return handler_runs == 1; }));
  EXPECT_TRUE(handler_held_lock);
}

}  // namespace
