/*
 * Checks that opening COM1 takes over five interrupt vectors and that a program end puts them back
 * along with the UART and interrupt mask. The fixture records the vectors, opens the port, and
 * leaves each test to end the program or raise an interrupt; ExpectPutBack then compares the
 * machine with that record.
 */
#include <gtest/gtest.h>

#include "platform/dos/program.h"
#include "platform/machine/pic.h"
#include "platform/machine/timer_tick.h"
#include "tests/support/serial/serial_fixture.h"

namespace {

using testing_support::SerialTest;

// Entry i here pairs with v[i] in Vectors, so the array size and the loop bounds of 5 must change
// together. 0x0C is IRQ 4, COM1's line: 8 + 4.
constexpr std::uint8_t kHooked[] = {0x0C, 0x1C, 0x20, 0x21, 0x28};

struct Vectors {
  machine::FarPtr v[5];
  static Vectors Now() {
    Vectors s;
    for (int i = 0; i < 5; ++i) s.v[i] = machine::GetVector(kHooked[i]);
    return s;
  }
};

void ExpectVectors(const Vectors& expected) {
  const Vectors now = Vectors::Now();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(now.v[i], expected.v[i]) << "vector " << std::hex << int(kHooked[i]);
}

void DosCall(std::uint16_t ax, machine::FarPtr at = {}) {
  machine::Regs r;
  r.ax = ax;
  r.ds = at.segment;
  r.dx = at.offset;
  machine::Int(0x21, r);
}

class HookTest : public SerialTest {
 protected:
  void SetUp() override {
    SerialTest::SetUp();
    // ExpectPutBack looks for exactly this value, so it has to be in the register before Open
    // changes it.
    SetReg(0x3F8, uart::kMcr, uart::kMcrDtr);
    before_ = Vectors::Now();
    ASSERT_EQ(Open(), 0);
  }
  void ExpectPutBack() {
    ExpectVectors(before_);
    EXPECT_EQ(Reg(0x3F8, uart::kMcr), uart::kMcrDtr);
    EXPECT_EQ(Reg(0x3F8, uart::kIer), 0);
    EXPECT_EQ(machine::In(machine::kPicMasterData) & 0x10, 0x10);
    EXPECT_EQ(Write("x"), -7) << "closed by the clean-up";
  }
  Vectors before_;
};

TEST_F(HookTest, OpenHooksEveryVector) {
  const Vectors now = Vectors::Now();
  for (int i = 0; i < 5; ++i) EXPECT_NE(now.v[i], before_.v[i]) << i;
}

TEST_F(HookTest, TerminateThroughDosRestoresEverything) {
  EXPECT_THROW(dos::EndProgram(0), dos::ProgramEnded);
  ExpectPutBack();
}

TEST_F(HookTest, TerminateInterruptRestoresEverything) {
  machine::Regs r;
  EXPECT_THROW(machine::Int(0x20, r), dos::ProgramEnded);
  ExpectPutBack();
}

TEST_F(HookTest, CleanUpTwiceIsHarmless) {
  EXPECT_THROW(dos::EndProgram(0), dos::ProgramEnded);
  EXPECT_THROW(dos::EndProgram(0), dos::ProgramEnded);
  ExpectPutBack();
}

TEST_F(HookTest, TickVectorCannotBeTakenAway) {
  const machine::FarPtr ours = machine::GetVector(0x1C);
  // AH 25h sets the vector named in AL, here 1Ch, to DS:DX.
  DosCall(0x251C, {0x1234, 0x5678});
  EXPECT_EQ(machine::GetVector(0x1C), ours);
  DosCall(0x2560, {0x1234, 0x5678});
  EXPECT_EQ(machine::GetVector(0x60), (machine::FarPtr{0x1234, 0x5678})) << "others pass on";
}

TEST_F(HookTest, ExecOfAChildLeavesOurEndIntact) {
  DosCall(0x4B00);  // the child's own end does not come past us here
  EXPECT_THROW(dos::EndProgram(0), dos::ProgramEnded);
  ExpectPutBack();
}

TEST_F(HookTest, TickServiceChainsToThePreviousHandler) {
  const std::uint32_t before = machine::BiosTickCount();
  machine::StepTicks(4);
  EXPECT_EQ(machine::BiosTickCount(), before + 4);
  // Selects the in-service register for the next read; zero there means no interrupt still lacks
  // its end-of-interrupt.
  machine::Out(machine::kPicMasterCommand, machine::kPicReadIsr);
  EXPECT_EQ(machine::In(machine::kPicMasterCommand), 0);
}

TEST_F(HookTest, IdlePassesOnToDos) {
  static int waits = 0;
  // Static because the captureless lambda must reach it, hence the reset for repeated runs.
  waits = 0;
  dos::SetIdleWait([](double) { ++waits; });
  dos::Idle();
  dos::SetIdleWait(nullptr);
  EXPECT_EQ(waits, 1);
}

}  // namespace
