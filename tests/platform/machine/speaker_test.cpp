/*
 * Drives the emulated PC speaker through its ports and checks what the sink hears, how many bells
 * are counted and what port 0x61 reads back. Each test starts from PowerOn with an empty list and
 * Listen as the sink, and TearDown takes the sink out again.
 */
#include "platform/machine/speaker.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace machine {
namespace {

std::vector<std::uint16_t> heard;
void Listen(std::uint16_t divisor) { heard.push_back(divisor); }

class SpeakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PowerOn();
    heard.clear();
    SetBellSink(Listen);
  }
  void TearDown() override { SetBellSink(nullptr); }

  static void Program(std::uint16_t divisor) {
    // 0xB6 selects timer channel 2 with its divisor sent low byte first, so the order of the two
    // writes below matters.
    Out(0x43, 0xB6);
    Out(0x42, divisor & 0xFF);
    Out(0x42, divisor >> 8);
  }
};

TEST_F(SpeakerTest, EachSwitchOnIsOneBellWithTheDivisor) {
  Program(3840);
  Out(0x61, 0x03);
  Out(0x61, 0x00);
  Program(10240);
  Out(0x61, 0x33);
  EXPECT_EQ(heard, (std::vector<std::uint16_t>{3840, 10240}));
  EXPECT_EQ(SpeakerBeeps(), 2u);
  EXPECT_EQ(In(0x61), 0x33);
}

TEST_F(SpeakerTest, StayingOnOrHalfOnIsNoNewBell) {
  Program(1000);
  Out(0x61, 0x03);
  Out(0x61, 0x07);  // still on
  Out(0x61, 0x01);  // gate only: no sound
  Out(0x61, 0x02);
  EXPECT_EQ(SpeakerBeeps(), 1u);
  EXPECT_EQ(heard, (std::vector<std::uint16_t>{1000}));
}

TEST_F(SpeakerTest, ControlWordRestartsTheDivisorAtItsLowByte) {
  Out(0x43, 0xB6);
  // If this byte were kept, the next low byte 0x33 would be taken as its high byte and give
  // 0x3334.
  Out(0x42, 0x34);  // a half-written divisor
  Program(0x0533);
  Out(0x61, 0x03);
  EXPECT_EQ(heard, (std::vector<std::uint16_t>{0x0533}));
}

TEST_F(SpeakerTest, PowerOnSilencesAndForgets) {
  Program(500);
  Out(0x61, 0x03);
  PowerOn();
  EXPECT_EQ(SpeakerBeeps(), 0u);
  EXPECT_EQ(In(0x61), 0x00);
}

}  // namespace
}  // namespace machine
