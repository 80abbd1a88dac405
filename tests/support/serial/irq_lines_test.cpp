/*
 * Checks how serial ports share the two interrupt controllers, what happens when an interrupt
 * never arrives, and which base address and IRQ each port number gets. The tests open ports, feed
 * bytes through scripted lines, let the machine step, and then read the mask registers, the
 * vectors and the receive ring. The later tests cover the port tables and the probes that look for
 * a FIFO, for ports and for a mouse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/machine/pic.h"
#include "tests/support/serial/serial_fixture.h"
#include "tests/support/serial/watched_waiter.h"

namespace {

using testing_support::Eventually;
using testing_support::ScriptLine;
using testing_support::SerialTest;
using testing_support::WatchedWaiter;

// A set bit in either mask blocks that line: bit n is IRQ n on the master and IRQ 8 + n on the
// slave.
std::uint8_t MasterMask() { return machine::In(machine::kPicMasterData); }
std::uint8_t SlaveMask() { return machine::In(machine::kPicSlaveData); }

TEST_F(SerialTest, OpenUnmasksAndCloseMasksTheLine) {
  // 0x10 is bit 4, the line COM1 uses by default.
  EXPECT_EQ(MasterMask() & 0x10, 0x10);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(MasterMask() & 0x10, 0);
  int status = 99;
  serial::ComClose(1, status);
  EXPECT_EQ(MasterMask() & 0x10, 0x10);
}

TEST_F(SerialTest, SlaveLineKeepsTheCascadeOn) {
  machine::PowerOn();
  ScriptLine line;
  // IRQ 10 is input 2 of the slave, so its mask bit is 0x04 and its vector 0x70 + 2 = 0x72. The
  // master's 0x04 is a different line, IRQ 2, through which the slave reports.
  ASSERT_TRUE(machine::AttachLine(0x2E8, 10, &line));
  machine::Out(machine::kPicMasterData, MasterMask() | 0x04);  // someone turned it off
  int status = 99;
  serial::ComSetPortConfig(4, 0x2E8, 10, status);
  const machine::FarPtr old_vector = machine::GetVector(0x72);
  ASSERT_EQ(Open(4), 0);
  EXPECT_EQ(SlaveMask() & 0x04, 0);
  EXPECT_EQ(MasterMask() & 0x04, 0);
  EXPECT_NE(machine::GetVector(0x72), old_vector) << "68h + IRQ";
  line.Feed("via the slave");
  machine::Step();
  EXPECT_EQ(Read(1024, 4), "via the slave");
  // A second delivery is needed to show the end of interrupt: a controller still holding the first
  // one in service would not pass on another from the same line.
  line.Feed("again");
  machine::Step();
  EXPECT_EQ(Read(1024, 4), "again") << "both controllers got their end of interrupt";
  serial::ComClose(4, status);
  EXPECT_EQ(SlaveMask() & 0x04, 0x04);
  EXPECT_EQ(MasterMask() & 0x04, 0) << "the cascade stays on";
  EXPECT_EQ(machine::GetVector(0x72), old_vector);
}

TEST_F(SerialTest, TwoPortsShareALine) {
  ScriptLine com3;
  ASSERT_TRUE(machine::AttachComLine(3, &com3));
  const machine::FarPtr old_vector = machine::GetVector(0x0C);
  ASSERT_EQ(Open(1), 0);
  ASSERT_EQ(Open(3), 0);
  line_.Feed("one");
  com3.Feed("three");
  // Both lines have data before this single step, so the service of IRQ 4 has to look at both
  // UARTs and not stop at the first.
  machine::Step();
  EXPECT_EQ(Read(1024, 1), "one");
  EXPECT_EQ(Read(1024, 3), "three");

  int status = 99;
  // The port opened first is closed first, so the shared vector and mask bit must depend on
  // whether a port still uses the line, not on which one hooked it.
  serial::ComClose(1, status);
  EXPECT_EQ(MasterMask() & 0x10, 0) << "port 3 still listens on IRQ 4";
  EXPECT_NE(machine::GetVector(0x0C), old_vector);
  com3.Feed("still here");
  machine::Step();
  EXPECT_EQ(Read(1024, 3), "still here");
  ASSERT_EQ(Write("out", 3), 0);
  machine::Step();
  EXPECT_EQ(com3.Sent(), "out");

  serial::ComClose(3, status);
  EXPECT_EQ(MasterMask() & 0x10, 0x10);
  EXPECT_EQ(machine::GetVector(0x0C), old_vector) << "the vector from before the first open";
}

TEST_F(SerialTest, WatchdogServesAPortWhoseInterruptWasLost) {
  ASSERT_EQ(Open(), 0);
  machine::Out(machine::kPicMasterData, MasterMask() | 0x10);  // the interrupt goes astray
  line_.Feed("lost");
  machine::Step();
  EXPECT_EQ(RxCount(), 0);
  // The mask bit is still set here, so the bytes can only come in by way of the timer ticks.
  machine::StepTicks(2);
  EXPECT_EQ(Read(), "lost");
}

// A port opened on an IRQ its UART is not wired to has only the watchdog to serve it. The byte
// the watchdog takes in is told to the program's wait as any byte is: once it is in the ring.
TEST_F(SerialTest, ByteTheWatchdogTakesOnAWrongIrqIsToldToTheWait) {
  int status = 99;
  // The UART at 0x3F8 stays wired to IRQ 4 while the driver listens on 5. The setting has to come
  // before Open, which hooks the configured line.
  serial::ComSetPortConfig(1, 0x3F8, 5, status);
  ASSERT_EQ(Open(), 0);
  WatchedWaiter waiter;
  machine::SetWaiter(&waiter);
  machine::StartMachineThread();
  // Feeding only once the thread sleeps makes the byte arrive during a wait and not during the
  // thread's first pass.
  ASSERT_TRUE(waiter.WaitUntilSleeping());
  line_.Feed("k");
  EXPECT_TRUE(Eventually([&] { return RxCount() == 1; }));
  EXPECT_TRUE(waiter.WaitUntilSleeping());  // the pass that took it is over
  machine::StopMachineThread();
  machine::SetWaiter(nullptr);
  const std::vector<int> told = waiter.ToldWithInRing();
  // Each entry is the ring count at one notification. Other notifications may have seen 0; one
  // that saw the single byte is enough.
  EXPECT_TRUE(std::find(told.begin(), told.end(), 1) != told.end())
      << "told " << told.size() << " times, never with the byte in the ring";
}

TEST_F(SerialTest, PortTables) {
  int base = 0, irq = 0, status = 99;
  // Each row is port, base, IRQ.
  const int defaults[][3] = {{1, 0x3F8, 4}, {2, 0x2F8, 3}, {3, 0x3E8, 4}, {4, 0x2E8, 3},
                             {6, 0x2F8, 4}, {8, 0x2E8, 4}, {16, 0x3F8, 4}};
  for (const auto& d : defaults) {
    serial::ComGetPortConfig(d[0], base, irq, status);
    EXPECT_EQ(base, d[1]) << d[0];
    EXPECT_EQ(irq, d[2]) << d[0];
  }
  serial::ComUsePs2Ports();
  const int ps2[][3] = {{1, 0x3F8, 4},  {2, 0x2F8, 3}, {3, 0x3220, 3},
                        {8, 0x5228, 3}, {9, 0x3F8, 3}, {16, 0x3F8, 3}};
  for (const auto& d : ps2) {
    serial::ComGetPortConfig(d[0], base, irq, status);
    EXPECT_EQ(base, d[1]) << d[0];
    EXPECT_EQ(irq, d[2]) << d[0];
  }
}

TEST_F(SerialTest, BiosComWordsReplaceTheDefaults) {
  // The BIOS keeps the COM base addresses as words from 40:00, so COM2's is at 40:02. The driver
  // is reset afterwards so that it takes up the changed word.
  machine::PokeWord(0x40, 0x02, 0x2E0);  // a BIOS that found COM2 elsewhere
  serial::ResetSerialDriver();
  int base = 0, irq = 0, status = 99;
  serial::ComGetPortConfig(2, base, irq, status);
  EXPECT_EQ(base, 0x2E0);
  serial::ComGetPortConfig(3, base, irq, status);
  EXPECT_EQ(base, 0x3E8) << "a zero word keeps the default";
}

TEST_F(SerialTest, ProbesOfThePlainUart) {
  // The outputs start at values the checks do not expect, so a probe that left them untouched
  // would fail.
  int fifo = -1, status = 99;
  serial::ComProbeFifo(1, fifo, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fifo, 0) << "an 8250 has no FIFO";
  int answers[4] = {}, mouse_irq = 0;
  serial::ComDetectPorts(answers, mouse_irq);
  EXPECT_EQ(answers[0], 1);
  EXPECT_EQ(answers[1] + answers[2] + answers[3], 0);
  EXPECT_EQ(mouse_irq, -1);
}

// A serial mouse says "M" when DTR and RTS power it.
class MouseLine : public ScriptLine {
 public:
  void SetModemControl(machine::ModemControl control) override {
    ScriptLine::SetModemControl(control);
    if (control.dtr && control.rts) Feed("M");
  }
};

TEST_F(SerialTest, FindsASerialMouseAndItsLine) {
  MouseLine mouse;
  ASSERT_TRUE(machine::AttachComLine(2, &mouse));
  // The probe is one call with no step in between, so the machine thread has to run the UART and
  // carry the mouse's answer meanwhile.
  machine::StartMachineThread();
  int answers[4] = {}, mouse_irq = 0;
  serial::ComDetectPorts(answers, mouse_irq);
  machine::StopMachineThread();  // before the mouse goes away
  // Index 1 is COM2, where the mouse was attached, and 3 is that port's default IRQ.
  EXPECT_EQ(answers[1], 1);
  EXPECT_EQ(mouse_irq, 3);
}

}  // namespace
