/*
 * Exercises interrupt delivery through the two cascaded controllers. A test sets masks through the
 * ports and raises IRQ levels by hand; Step delivers what is due, and the handlers note their
 * vectors in taken. With send_eoi off, a handler leaves its interrupt in service, so that a test
 * can look at that state and end it itself.
 */
#include "platform/machine/pic.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"

namespace {

std::vector<int> taken;  // vectors in the order their handlers ran
bool send_eoi = true;

// A handler is not told which vector called it, so each vector gets an instance of its own.
template <int Vector>
void Record(machine::Regs&) {
  taken.push_back(Vector);
  if (!send_eoi) return;
  // Vectors from 70 up come through the slave, which puts the master's cascade line in service
  // too; both need an end of interrupt.
  if (Vector >= 0x70) machine::Out(machine::kPicSlaveCommand, machine::kPicEoi);
  machine::Out(machine::kPicMasterCommand, machine::kPicEoi);
}

constexpr std::uint32_t kSource = 1u << 20;

class PicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::PowerOn();
    taken.clear();
    send_eoi = true;
    machine::SetVector(0x0B, machine::RegisterHandler(Record<0x0B>));
    machine::SetVector(0x0C, machine::RegisterHandler(Record<0x0C>));
    machine::SetVector(0x72, machine::RegisterHandler(Record<0x72>));
    machine::Out(machine::kPicMasterData, 0xE0);  // IRQ 3 and 4 on, with 0-2
  }
  void Pulse(int irq) {
    machine::SetIrqLevel(irq, kSource, true);
    machine::SetIrqLevel(irq, kSource, false);
  }
};

TEST_F(PicTest, BiosProgramming) {
  // A second power-on undoes the mask from SetUp. A set bit masks its line, so F8 leaves IRQ 0 to
  // 2 open and FF closes the whole slave.
  machine::PowerOn();
  EXPECT_EQ(machine::In(machine::kPicMasterData), 0xF8);
  EXPECT_EQ(machine::In(machine::kPicSlaveData), 0xFF);
}

TEST_F(PicTest, HigherPriorityFirstAndNothingBelowWhileInService) {
  send_eoi = false;
  // IRQ 4 is raised first, so delivery in order of arrival would fail the test.
  machine::SetIrqLevel(4, kSource, true);
  machine::SetIrqLevel(3, kSource, true);
  machine::Step();
  EXPECT_EQ(taken, std::vector<int>{0x0B}) << "IRQ 4 waits while IRQ 3 is in service";
  machine::Out(machine::kPicMasterCommand, machine::kPicReadIsr);
  // Bit 3 stands for IRQ 3 in service; the command written just before chose this register for the
  // read.
  EXPECT_EQ(machine::In(machine::kPicMasterCommand), 0x08);
  machine::Out(machine::kPicMasterCommand, machine::kPicEoi);
  machine::Step();
  EXPECT_EQ(taken, (std::vector<int>{0x0B, 0x0C}));
}

TEST_F(PicTest, MaskedRequestWaitsUntilUnmasked) {
  machine::Out(machine::kPicMasterData, 0xF0);
  machine::SetIrqLevel(4, kSource, true);
  machine::Step();
  EXPECT_TRUE(taken.empty());
  machine::Out(machine::kPicMasterData, 0xE0);
  machine::Step();
  EXPECT_EQ(taken, std::vector<int>{0x0C});
  // Requests come from the rising edge, and the line has not dropped since the last one.
  machine::Step();
  EXPECT_EQ(taken.size(), 1u) << "a line that stays up interrupts once";
}

TEST_F(PicTest, RequestWithdrawnBeforeAcknowledgeIsNotDelivered) {
  machine::Out(machine::kPicMasterData, 0xF0);
  Pulse(4);
  machine::Out(machine::kPicMasterData, 0xE0);
  machine::Step();
  EXPECT_TRUE(taken.empty());
}

TEST_F(PicTest, InterruptFlagHoldsDelivery) {
  machine::Cli();
  machine::SetIrqLevel(4, kSource, true);
  machine::Step();
  EXPECT_TRUE(taken.empty());
  machine::Sti();
  machine::Step();
  EXPECT_EQ(taken, std::vector<int>{0x0C});
}

TEST_F(PicTest, SlaveLinesNeedTheCascade) {
  // FB clears bit 2, the slave's line for IRQ 10, while E4 below sets bit 2 of the master, through
  // which the slave reports.
  machine::Out(machine::kPicSlaveData, 0xFB);   // IRQ 10 on
  machine::Out(machine::kPicMasterData, 0xE4);  // cascade off
  machine::SetIrqLevel(10, kSource, true);
  machine::Step();
  EXPECT_TRUE(taken.empty());
  machine::Out(machine::kPicMasterData, 0xE0);
  machine::Step();
  EXPECT_EQ(taken, std::vector<int>{0x72});
  machine::Out(machine::kPicSlaveCommand, machine::kPicReadIsr);
  EXPECT_EQ(machine::In(machine::kPicSlaveCommand), 0) << "handler ended it on both";
}

TEST_F(PicTest, InitialisationSetsTheVectorBase) {
  machine::Out(machine::kPicMasterCommand, 0x11);  // ICW1, ICW4 follows
  machine::Out(machine::kPicMasterData, 0x08);
  machine::Out(machine::kPicMasterData, 0x04);
  machine::Out(machine::kPicMasterData, 0x01);
  EXPECT_EQ(machine::In(machine::kPicMasterData), 0) << "initialisation clears the mask";
  machine::Out(machine::kPicMasterData, 0xEF);
  machine::SetIrqLevel(4, kSource, true);
  machine::Step();
  EXPECT_EQ(taken, std::vector<int>{0x0C});
}

}  // namespace
