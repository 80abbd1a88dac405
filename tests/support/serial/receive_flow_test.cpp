// RTS as receive flow control: with CTS flow control on, a nearly full receive ring holds back
// a line that can wait, and a line that cannot still meets the ring's overflow rule.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/serial/serial_fixture.h"

namespace {

using testing_support::SerialTest;

class ReceiveFlowTest : public SerialTest {
 protected:
  // COM1 again, with a line that waits or not.
  void Reattach(bool can_hold_back) {
    machine::DetachLines();
    line_.can_hold_back = can_hold_back;
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    ASSERT_EQ(Open(), 0);
    int status = 99;
    serial::ComCtsFlowOn(1, status);
    ASSERT_EQ(status, 0);
  }
  static int Overruns() {
    int breaks = 0, framing = 0, parity = 0, overrun = -1, status = 99;
    serial::ComErrorCounts(1, breaks, framing, parity, overrun, status);
    return overrun;
  }
  static bool RtsUp() { return Reg(0x3F8, uart::kMcr) & uart::kMcrRts; }
  static void Settle() {
    for (int i = 0; i < 20; ++i) machine::Step();
  }
};

TEST_F(ReceiveFlowTest, ALineThatCanWaitIsHeldBackAndLosesNothing) {
  Reattach(true);
  std::string sent;
  for (int i = 0; i < 8192 + 6000; ++i) sent += static_cast<char>(i % 251);
  line_.Feed(sent);
  Settle();
  EXPECT_FALSE(RtsUp());
  EXPECT_LE(RxCount(), 8192);
  EXPECT_GT(RxCount(), 8192 - 64);
  EXPECT_GT(line_.Unread(), 0u) << "the rest stays with the caller";

  std::string got;
  got += Read(1024);
  Settle();
  EXPECT_FALSE(RtsUp()) << "not started again for a little room";
  while (got.size() < sent.size()) {
    const std::string piece = Read(1024);
    if (piece.empty()) {
      Settle();
      if (RxCount() == 0) break;
    }
    got += piece;
  }
  EXPECT_EQ(got, sent);
  EXPECT_TRUE(RtsUp());
  EXPECT_EQ(Overruns(), 0);
}

TEST_F(ReceiveFlowTest, ALineThatCannotWaitStillOverflows) {
  Reattach(false);
  line_.Feed(std::string(8192 + 10, 'o'));
  Settle();
  EXPECT_EQ(RxCount(), 8192);
  EXPECT_EQ(Overruns(), 10);
  EXPECT_FALSE(RtsUp()) << "asked all the same";
}

TEST_F(ReceiveFlowTest, FlowControlOffLetsTheLineGo) {
  Reattach(true);
  line_.Feed(std::string(9000, 'x'));
  Settle();
  ASSERT_FALSE(RtsUp());
  int status = 99;
  serial::ComCtsFlowOff(1, status);
  EXPECT_TRUE(RtsUp());
  Settle();
  EXPECT_EQ(RxCount(), 8192);
}

}  // namespace
