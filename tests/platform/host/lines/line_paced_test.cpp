#include "platform/host/lines/line_paced.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/host/lines/line_socket.h"
#include "platform/machine/machine.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/line_test_support.h"
#include "tests/fixtures/script_line.h"

namespace host {
namespace {

using namespace line_test;
using namespace std::chrono_literals;

// A paced line over a script line, on a clock the test moves.
class Paced : public ::testing::Test {
 protected:
  Paced() {
    auto script = std::make_unique<testing_support::ScriptLine>();
    script_ = script.get();
    line_ = std::make_unique<PacedLine>(std::move(script), [this] { return now_; });
  }
  std::size_t Offer(std::size_t n) {
    const std::string bytes(n, 'q');
    return line_->Send({reinterpret_cast<const std::uint8_t*>(bytes.data()), n});
  }
  // Serves the line whenever it asks, as the machine thread does, until `until`; the UART's
  // wire always has `waiting` bytes for it.
  // Each wake-up comes `late` after the deadline, as on a busy host.
  std::size_t RunUntil(machine::MonoTime until, std::size_t waiting = 100000,
                       std::chrono::nanoseconds late = {}) {
    std::size_t sent = 0;
    for (int i = 0; i < 100000 && now_ <= until; ++i) {
      sent += Offer(waiting - sent);
      const auto next = line_->Deadline();
      if (!next) break;
      EXPECT_GT(*next, now_);  // never a deadline that is already due: no spinning
      now_ = *next + late;
    }
    return sent;
  }

  machine::MonoTime start_ = machine::MonoTime{} + 1000s;
  machine::MonoTime now_ = start_;
  testing_support::ScriptLine* script_;
  std::unique_ptr<PacedLine> line_;
};

TEST_F(Paced, OutputLeavesAtTheProgrammedRate) {
  struct Case {
    std::uint16_t divisor;
    std::size_t per_second;  // 10 bits a byte
  };
  for (const Case c : {Case{48, 240}, Case{12, 960}, Case{1, 11520}}) {
    line_->SetFraming({.divisor = c.divisor, .lcr = uart::kLcr8DataBits});
    now_ += 10s;  // a pause between cases: the line was idle
    const machine::MonoTime from = now_;
    const std::size_t sent = RunUntil(from + 1s);
    // One second's worth, plus at most the slice and a half handed on ahead of the line.
    EXPECT_GE(sent, c.per_second) << c.divisor;
    EXPECT_LE(sent, c.per_second + c.per_second * 75 / 10000 + 2) << c.divisor;
  }
  EXPECT_EQ(script_->framings().size(), 3u);  // the line below hears of every change
}

// The machine comes back for the next slice before the line runs dry: wake-ups that come late
// by less than that lose no time on the line.
TEST_F(Paced, LateWakeUpsKeepTheLineFull) {
  line_->SetFraming({.divisor = 1, .lcr = uart::kLcr8DataBits});
  now_ += 10s;
  const std::size_t sent = RunUntil(now_ + 1s, 100000, 2ms);
  EXPECT_GE(sent, 11520u);
}

TEST_F(Paced, AnIdleLineSavesUpNoTime) {
  line_->SetFraming({.divisor = 48, .lcr = uart::kLcr8DataBits});
  EXPECT_EQ(Offer(1), 1u);
  EXPECT_FALSE(line_->Deadline());  // nothing held back: nothing to wake for
  now_ += 60s;
  EXPECT_EQ(Offer(1000), 2u);  // a slice and a half at 2400 bps, not a minute's worth
  ASSERT_TRUE(line_->Deadline());
  EXPECT_EQ(*line_->Deadline(), now_ + 2 * 4166666ns - PacedLine::kLead);
}

TEST_F(Paced, UnprogrammedLinesAreNotHeldBack) {
  EXPECT_EQ(Offer(5000), 5000u);
  EXPECT_FALSE(line_->Deadline());
}

TEST(PacedSocket, HeldBackByThePaceTheMachineWaitsForTheDeadlineNotForRoom) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  machine::MonoTime now{};
  PacedLine line(std::make_unique<SocketLine>(fds[0], false), [&now] { return now; });
  line.SetFraming({.divisor = 48, .lcr = uart::kLcr8DataBits});
  const std::string text(100, 't');
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_EQ(line.Send(bytes), 2u);
  EXPECT_EQ(line.OutputDescriptor(), -1);  // the socket has room: watching it would spin
  EXPECT_TRUE(line.Deadline());
  now += 1s;
  EXPECT_EQ(line.Send(bytes.first(2)), 2u);
  EXPECT_EQ(line.OutputDescriptor(), fds[0]);
  EXPECT_FALSE(line.Deadline());
  line.Flush();
  EXPECT_EQ(ReadAvailable(fds[1]), "tttt");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(Paced, ThroughTheUartTheLineLooksBusy) {
  machine::PowerOn();
  ASSERT_TRUE(machine::AttachComLine(1, line_.get()));
  UartProgram(12, uart::kLcr8DataBits);  // 9600 bps
  UartSend(std::string(3000, 'u'));
  // The UART still holds most of it and shows the line as not clear to send.
  EXPECT_LT(script_->Sent().size(), 20u);
  EXPECT_EQ(machine::In(kCom1 + uart::kMsr) & uart::kMsrCts, 0);
  for (int i = 0; i < 1000 && line_->Deadline(); ++i) {
    now_ = std::max(now_, *line_->Deadline());
    if (now_ >= start_ + 2s) break;
    machine::Step();
  }
  EXPECT_NEAR(static_cast<double>(script_->Sent().size()), 1920.0, 10.0);
  machine::PowerOn();
}

}  // namespace
}  // namespace host
