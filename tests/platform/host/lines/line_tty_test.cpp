#include "platform/host/lines/line_tty.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/machine/machine.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/line_test_support.h"

namespace host {
namespace {

using namespace line_test;
using namespace uart;

// The door on the slave side of a pty, opened by its path as TQ_COM1 names it; the test is the
// terminal program on the master side.
class PtyLine : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128] = "";
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    std::string error;
    line_ = OpenTtyLine(name, error);
    ASSERT_TRUE(line_) << error;
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, line_.get()));
  }
  void TearDown() override {
    machine::PowerOn();
    line_.reset();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  termios SlaveModes() {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<TtyLine> line_;
};

TEST_F(PtyLine, RawBytesBothWays) {
  // Raw: no CR LF mapping, no echo, no line editing, every byte value passes.
  UartSend("a\nb\r\x03\x7F\xFF");
  EXPECT_EQ(ReadAvailable(master_), "a\nb\r\x03\x7F\xFF");
  WriteAll(master_, "x\r\x03\xFF");
  ASSERT_TRUE(Readable(slave_));
  EXPECT_EQ(UartReceive(), "x\r\x03\xFF");
  EXPECT_FALSE(Readable(master_, 50));  // nothing echoed back
  EXPECT_NE(UartModemStatus() & uart::kMsrDcd, 0);
}

TEST(TtyFraming, DivisorAndLineControlBecomeSpeedAndFraming) {
  struct Case {
    std::uint16_t divisor;
    std::uint8_t lcr;
    speed_t speed;
    tcflag_t cflag;  // within CSIZE | PARENB | PARODD | CMSPAR | CSTOPB
  };
  const Case cases[] = {
      {48, kLcr8DataBits, B2400, CS8},                                               // 2400 8N1
      {3, kLcr7DataBits | kLcrParityEnable | kLcrEvenParity, B38400, CS7 | PARENB},  // 38400 7E1
      {12, kLcr7DataBits | kLcrParityEnable, B9600, CS7 | PARENB | PARODD},          // 9600 7O1
      {1, kLcr8DataBits | kLcrTwoStopBits, B115200, CS8 | CSTOPB},                   // 115200 8N2
      {2, kLcr8DataBits | kLcrParityEnable | kLcrStickParity, B57600,
       CS8 | PARENB | PARODD | CMSPAR},  // mark parity
      {2, kLcr8DataBits | kLcrParityEnable | kLcrEvenParity | kLcrStickParity, B57600,
       CS8 | PARENB | CMSPAR},          // space parity
      {384, kLcr5DataBits, B300, CS5},  // 300 5N1
      {7, kLcr8DataBits, B19200, CS8},  // 16457 bps: the nearest standard
  };
  for (const Case& c : cases) {
    termios t{};
    cfsetspeed(&t, B1200);
    t.c_cflag |= CS6 | PARENB | CSTOPB | CLOCAL | CREAD;
    ApplyFraming({.divisor = c.divisor, .lcr = c.lcr}, t);
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.divisor;
    EXPECT_EQ(cfgetispeed(&t), c.speed) << c.divisor;
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.cflag) << c.divisor;
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD);  // the rest stays
  }
  // Never programmed: the speed stays as it is.
  termios t{};
  cfsetspeed(&t, B4800);
  ApplyFraming({.divisor = 0, .lcr = kLcr8DataBits}, t);
  EXPECT_EQ(cfgetospeed(&t), B4800);
}

// A pty keeps the speed and stop bits the driver programs (it forces 8 bits without parity).
TEST_F(PtyLine, TheDriversProgrammingReachesTheDevice) {
  UartProgram(48, kLcr8DataBits);
  const termios slow = SlaveModes();
  EXPECT_EQ(cfgetospeed(&slow), B2400);
  UartProgram(1, kLcr8DataBits | kLcrTwoStopBits);
  const termios t = SlaveModes();
  EXPECT_EQ(cfgetospeed(&t), B115200);
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST_F(PtyLine, HangUpOfTheFarSideDropsCarrier) {
  EXPECT_NE(UartModemStatus() & uart::kMsrDcd, 0);
  close(master_);
  master_ = -1;
  ASSERT_TRUE(Readable(slave_));
  const std::uint8_t msr = UartModemStatus();
  EXPECT_EQ(msr & (uart::kMsrDcd | uart::kMsrDsr), 0);
  EXPECT_NE(msr & uart::kMsrDeltaDcd, 0);
  EXPECT_EQ(line_->InputDescriptor(), -1);
}

TEST_F(PtyLine, AFullPtyShowsCtsLow) {
  const std::string chunk(1024, 'p');
  for (int i = 0; i < 400 && (machine::In(kCom1 + uart::kMsr) & uart::kMsrCts); ++i)
    UartSend(chunk);
  EXPECT_EQ(UartModemStatus() & uart::kMsrCts, 0);
  // The terminal program reads: room again.
  for (int i = 0; i < 400 && !(UartModemStatus() & uart::kMsrCts); ++i) ReadAvailable(master_, 20);
  EXPECT_NE(UartModemStatus() & uart::kMsrCts, 0);
}

TEST(TtyFraming, ModesAsFoundReadAsDivisorAndLineControl) {
  struct Case {
    speed_t speed;
    tcflag_t cflag;
    std::uint16_t divisor;
    std::uint8_t lcr;
  };
  const Case cases[] = {
      {B2400, CS8, 48, kLcr8DataBits},
      {B38400, CS7 | PARENB, 3, kLcr7DataBits | kLcrParityEnable | kLcrEvenParity},
      {B9600, CS7 | PARENB | PARODD, 12, kLcr7DataBits | kLcrParityEnable},
      {B115200, CS8 | CSTOPB, 1, kLcr8DataBits | kLcrTwoStopBits},
      {B57600, CS8 | PARENB | PARODD | CMSPAR, 2,
       kLcr8DataBits | kLcrParityEnable | kLcrStickParity},
      {B300, CS5, 384, kLcr5DataBits},
      {B230400, CS8, 0, kLcr8DataBits},  // beyond the UART: the speed is left alone
      {B0, CS8, 0, kLcr8DataBits},
  };
  for (const Case& c : cases) {
    termios t{};
    cfsetspeed(&t, c.speed);
    t.c_cflag |= c.cflag | CLOCAL | CREAD;
    const machine::Framing f = FramingOf(t);
    EXPECT_EQ(f.divisor, c.divisor) << c.lcr;
    EXPECT_EQ(f.lcr, c.lcr) << c.divisor;
  }
}

// A pty found at 9600 with two stop bits, for a door that runs it at 2400: from the moment the
// line is attached, through the door's programming and the driver's putting back of what it
// saved, to the line's release, the device shows one of the two framings and nothing else.
TEST(TtyLine, OpeningAndClosingShowNoFramingOfTheirOwn) {
  int master = -1, slave = -1;
  char name[128] = "";
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios found{};
  tcgetattr(slave, &found);
  cfsetspeed(&found, B9600);
  found.c_cflag |= CSTOPB;
  tcsetattr(slave, TCSANOW, &found);
  const auto shown = [&] {
    termios t{};
    tcgetattr(slave, &t);
    return std::pair{cfgetospeed(&t), (t.c_cflag & CSTOPB) != 0};
  };
  const std::pair<speed_t, bool> as_found{B9600, true}, the_doors{B2400, true};
  std::string wrong;
  // 8N2 at a divisor, register by register as a driver writes them, looked at after each.
  const auto program = [&](std::uint8_t divisor) {
    for (const auto& [offset, value] : {std::pair{uart::kLcr, uart::kLcrDlab},
                                        {uart::kDll, divisor},
                                        {uart::kDlm, 0},
                                        {uart::kLcr, kLcr8DataBits | kLcrTwoStopBits}}) {
      machine::Out(static_cast<std::uint16_t>(kCom1 + offset), static_cast<std::uint8_t>(value));
      machine::Step();
      const auto now = shown();
      if (now != as_found && now != the_doors)
        wrong += std::to_string(offset) + "=" + std::to_string(value) + " ";
    }
  };
  {
    std::string error;
    auto line = OpenTtyLine(name, error);
    ASSERT_TRUE(line) << error;
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, line.get()));
    machine::Step();
    EXPECT_EQ(shown(), as_found);
    // What a driver saves at open is the line's own setting.
    machine::Out(kCom1 + uart::kLcr, uart::kLcrDlab | kLcr8DataBits | kLcrTwoStopBits);
    EXPECT_EQ(machine::In(kCom1 + uart::kDll), 12);
    EXPECT_EQ(machine::In(kCom1 + uart::kDlm), 0);
    machine::Out(kCom1 + uart::kLcr, kLcr8DataBits | kLcrTwoStopBits);
    machine::Step();
    // The door's 2400 8N2, then the saved 9600 8N2 put back.
    program(48);
    EXPECT_EQ(shown(), the_doors);
    program(12);
    EXPECT_EQ(shown(), as_found);
    machine::PowerOn();
  }
  EXPECT_EQ(shown(), as_found);
  EXPECT_EQ(wrong, "");
  close(master);
  close(slave);
}

TEST(TtyLine, TheTerminalIsLeftAsItWasFound) {
  int master = -1, slave = -1;
  char name[128] = "";
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  {
    std::string error;
    auto line = OpenTtyLine(name, error);
    ASSERT_TRUE(line);
    line->SetFraming({.divisor = 12, .lcr = kLcr7DataBits | kLcrParityEnable | kLcrEvenParity});
  }
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  close(master);
  close(slave);
}

TEST(TtyLine, NamesWhyTheDeviceCannotBeUsed) {
  std::string error;
  EXPECT_FALSE(OpenTtyLine("/dev/ttyQUIPS-none", error));
  EXPECT_EQ(error, "no such file or directory");
  EXPECT_FALSE(OpenTtyLine("/dev/null", error));
  EXPECT_EQ(error, "not a terminal device");
}

}  // namespace
}  // namespace host
