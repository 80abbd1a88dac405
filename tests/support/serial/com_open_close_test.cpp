/*
 * Covers the life of a serial port: opening, refused arguments, the limit on ports in use,
 * reopening, closing and release. The tests call the driver and then read the simulated UART's
 * registers, the interrupt controller's mask and the vectors to see what it really did. Status 0
 * means success and the negative codes name the refusal. The line object sees new framing or modem
 * control after a machine step, so those checks step first.
 */
#include <gtest/gtest.h>

#include "platform/machine/pic.h"
#include "tests/support/serial/serial_fixture.h"

namespace {

using namespace uart;
using testing_support::SerialTest;

constexpr std::uint16_t kCom1 = 0x3F8;

// Open's arguments in its own order without the port, then the divisor and line control value the
// UART must hold.
struct FramingCase {
  int rate, parity, stop, data;
  std::uint16_t divisor;
  std::uint8_t lcr;
};

TEST_F(SerialTest, OpenProgramsDivisorAndLineControl) {
  // The divisor is 115200 / rate, rounded down: 134 gives 859.7, so 859, and 2000 gives 57.6, so
  // 57. A negative rate counts in hundreds, so -384 is 38400 and gives 3. Parity runs 0 none, 1
  // odd, 2 even, 3 mark, 4 space.
  const FramingCase cases[] = {
      {2400, 0, 1, 8, 48, kLcr8DataBits},
      {2400, 2, 1, 7, 48, kLcr7DataBits | kLcrParityEnable | kLcrEvenParity},
      {50, 1, 2, 5, 2304, kLcr5DataBits | kLcrTwoStopBits | kLcrParityEnable},
      {75, 3, 1, 6, 1536, kLcr6DataBits | kLcrParityEnable | kLcrStickParity},
      {110, 4, 1, 8, 1047, kLcr8DataBits | kLcrParityEnable | kLcrEvenParity | kLcrStickParity},
      {134, 0, 1, 8, 859, kLcr8DataBits},
      {150, 0, 1, 8, 768, kLcr8DataBits},
      {300, 0, 1, 8, 384, kLcr8DataBits},
      {600, 0, 1, 8, 192, kLcr8DataBits},
      {1200, 0, 1, 8, 96, kLcr8DataBits},
      {1800, 0, 1, 8, 64, kLcr8DataBits},
      {2000, 0, 1, 8, 57, kLcr8DataBits},
      {4800, 0, 1, 8, 24, kLcr8DataBits},
      {9600, 0, 1, 8, 12, kLcr8DataBits},
      {14400, 0, 1, 8, 8, kLcr8DataBits},
      {19200, 0, 1, 8, 6, kLcr8DataBits},
      {-384, 0, 1, 8, 3, kLcr8DataBits},
      {-576, 0, 2, 8, 2, kLcr8DataBits | kLcrTwoStopBits},
      {-1152, 0, 1, 8, 1, kLcr8DataBits},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.rate);
    ASSERT_EQ(Open(1, c.rate, c.parity, c.stop, c.data), 0);
    EXPECT_EQ(Divisor(kCom1), c.divisor);
    EXPECT_EQ(Reg(kCom1, kLcr), c.lcr);
    EXPECT_EQ(Reg(kCom1, kIer), 0x0F);
    // On a PC, OUT2 lets the UART's interrupt through to the controller, so it has to be on with
    // DTR and RTS.
    EXPECT_EQ(Reg(kCom1, kMcr), kMcrDtr | kMcrRts | kMcrOut2);
    machine::Step();
    EXPECT_EQ(line_.framings().back(), (machine::Framing{c.divisor, c.lcr}));
    int status = 99;
    // Without this close the next case would meet a port that is still open.
    serial::ComClose(1, status);
    ASSERT_EQ(status, 0);
  }
}

TEST_F(SerialTest, OpenRefusesBadArgumentsInOrder) {
  struct Case {
    // Several rows hold more than one bad value, and the earliest check wins: rate 2401 with
    // parity, stop and data 9 gives -2, not -3. Good arguments on a port with no UART come last,
    // with -9.
    int port, rate, parity, stop, data, status;
  } cases[] = {
      {0, 2400, 0, 1, 8, -1}, {17, 2400, 0, 1, 8, -1}, {1, 28800, 0, 1, 8, -2},
      {1, 2401, 9, 9, 9, -2}, {1, 2400, 5, 9, 9, -3},  {1, 2400, -1, 1, 8, -3},
      {1, 2400, 4, 3, 9, -4}, {1, 2400, 0, 0, 8, -4},  {1, 2400, 0, 2, 4, -5},
      {1, 2400, 0, 1, 9, -5}, {2, 2400, 0, 1, 8, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port * 100000 + c.rate);
    EXPECT_EQ(Open(c.port, c.rate, c.parity, c.stop, c.data), c.status);
  }
  EXPECT_EQ(Reg(kCom1, kIer), 0) << "a refused open leaves the UART alone";
  EXPECT_EQ(Open(1, 19200), 0);
}

TEST_F(SerialTest, NoUartLeavesTheSlotFreeAndAThirdPortFindsNone) {
  // Two failed opens take no slot: ports 1 and 2 can still be opened afterwards, and only the
  // third one gets -26.
  EXPECT_EQ(Open(2), -9);
  EXPECT_EQ(Open(4), -9);
  testing_support::ScriptLine com2;
  ASSERT_TRUE(machine::AttachComLine(2, &com2));
  serial::ResetSerialDriver();  // so the BIOS's COM2 word is read again
  EXPECT_EQ(Open(1), 0);
  EXPECT_EQ(Open(2), 0);
  EXPECT_EQ(Open(3), -26);
  int status = 99;
  serial::ComClose(2, status);
  // Release is for closed ports: port 1 is still open and gives -27, while port 2, closed just
  // before, gives 0.
  serial::ComReleasePort(1, status);
  EXPECT_EQ(status, -27);
  serial::ComReleasePort(2, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Open(3), -9) << "a slot is free again; no UART at 3E8h";
}

TEST_F(SerialTest, PortZeroIsRefusedByEveryOperation) {
  int status = 99, a = 0, b = 0, c = 0, d = 0;
  int bits[8] = {};
  std::string text;
  // Puts 99 back after the check, so an operation that never writes its status cannot pass on the
  // code left by the one before.
  const auto expect = [&](const char* what) {
    EXPECT_EQ(status, -1) << what;
    status = 99;
  };
  serial::ComClose(0, status), expect("close");
  serial::ComRxCount(0, a, status), expect("rx count");
  serial::ComReadString(0, 10, text, status), expect("read");
  serial::ComWriteString(0, "x", status), expect("write");
  serial::ComTxStatus(0, a, b, status), expect("tx status");
  serial::ComModemBits(0, bits, status), expect("modem bits");
  serial::ComSuspend(0, status), expect("suspend");
  serial::ComResume(0, status), expect("resume");
  serial::ComCtsFlowOn(0, status), expect("cts");
  serial::ComDtrOn(0, status), expect("dtr");
  serial::ComSetPortConfig(0, 0x3F8, 4, status), expect("config");
  serial::ComErrorCounts(0, a, b, c, d, status), expect("errors");
  serial::ComReleasePort(17, status), expect("release");
}

TEST_F(SerialTest, OtherStatusCodes) {
  int status = 99;
  serial::ComWriteString(1, "x", status);
  EXPECT_EQ(status, -7);
  serial::ComDtrOn(1, status);
  EXPECT_EQ(status, -13);
  serial::ComSetPortConfig(1, 0x3F8, 16, status);
  EXPECT_EQ(status, -14);
  // The 16384 bytes are shared between the two directions and neither may have fewer than 128.
  // Here 127 is too small for receiving; 16384 - 127 would leave only 127 for sending.
  serial::ComSplitBuffers(1, 127, status);
  EXPECT_EQ(status, -19);
  serial::ComSplitBuffers(1, 16384 - 127, status);
  EXPECT_EQ(status, -19);
  serial::ComSplitBuffers(1, 128, status);
  EXPECT_EQ(status, 0);
  int rx = 0, tx = 0;
  serial::ComBufferSizes(1, rx, tx, status);
  EXPECT_EQ(rx, 128);
  EXPECT_EQ(tx, 16384 - 128);
}

TEST_F(SerialTest, CloseRestoresRegistersMaskAndVector) {
  // The board left the UART at 9600 7O2 with DTR up and the receive interrupt on.
  SetReg(kCom1, kLcr, kLcrDlab);
  SetReg(kCom1, kDll, 12);
  SetReg(kCom1, kDlm, 0);
  SetReg(kCom1, kLcr, kLcr7DataBits | kLcrTwoStopBits | kLcrParityEnable);
  SetReg(kCom1, kIer, kIerRxData);
  SetReg(kCom1, kMcr, kMcrDtr);
  // IRQ 4 arrives at vector 08h + 4 = 0Ch, and its mask bit is 10h.
  const machine::FarPtr board_vector = machine::GetVector(0x0C);
  ASSERT_EQ(Open(1, -384), 0);
  EXPECT_NE(machine::GetVector(0x0C), board_vector);
  EXPECT_EQ(machine::In(machine::kPicMasterData) & 0x10, 0);
  int status = 99;
  serial::ComClose(1, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Divisor(kCom1), 12);
  EXPECT_EQ(Reg(kCom1, kLcr), kLcr7DataBits | kLcrTwoStopBits | kLcrParityEnable);
  EXPECT_EQ(Reg(kCom1, kIer), kIerRxData);
  EXPECT_EQ(Reg(kCom1, kMcr), kMcrDtr);
  EXPECT_EQ(machine::In(machine::kPicMasterData) & 0x10, 0x10);
  EXPECT_EQ(machine::GetVector(0x0C), board_vector);
  serial::ComClose(1, status);
  EXPECT_EQ(status, -7);
  machine::Step();
  EXPECT_EQ(line_.controls().back(), (machine::ModemControl{.dtr = true, .rts = false}))
      << "the caller's line stays up for the board";
}

TEST_F(SerialTest, SettingsAndReopen) {
  ASSERT_EQ(Open(1, 9600, 2, 1, 7), 0);
  int status = 99, rate = 0, parity = 0, stop = 0, data = 0;
  serial::ComReopen(1, -1152, 0, 2, 8, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Divisor(kCom1), 1);
  EXPECT_EQ(Reg(kCom1, kLcr), kLcr8DataBits | kLcrTwoStopBits);
  serial::ComGetSettings(1, rate, parity, stop, data, status);
  EXPECT_EQ(rate, -1152);
  EXPECT_EQ(stop, 2);
  EXPECT_EQ(data, 8);
  // A refused reopen changes nothing: the divisor stays at 1 from the reopen before it.
  serial::ComReopen(1, 28800, 0, 1, 8, status);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(Divisor(kCom1), 1);
}

TEST_F(SerialTest, PowerOnForgetsAnOpenPort) {
  ASSERT_EQ(Open(1), 0);
  machine::PowerOn();
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  int status = 99;
  serial::ComWriteString(1, "x", status);
  // -7 is the answer for a port that is not open, so the driver no longer counts the earlier open.
  EXPECT_EQ(status, -7);
  EXPECT_EQ(Open(1), 0);
}

}  // namespace
