/*
 * Base fixture for the serial tests. Each test starts from a fresh power-on with line_ attached to
 * COM1, and the helpers turn the driver's output parameters into return values. Status variables
 * start at 99, so a call that never sets its status cannot pass for success.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/services.h"
#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/memory.h"
#include "platform/machine/uart.h"
#include "platform/machine/uart_registers.h"
#include "support/serial/serial_driver.h"
#include "tests/fixtures/script_line.h"

namespace testing_support {

// A PC with DOS, a freshly loaded driver and a scripted caller on COM1, stepped by hand.
class SerialTest : public ::testing::Test {
 protected:
  // DOS joins the PC once, so that every power-on, the first included, installs it; the driver
  // joins at its first use.
  static void SetUpTestSuite() { dos::InstallDos(); }
  void SetUp() override {
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
  }
  // Also covers a test that an ASSERT ended early: the thread must not run on while line_ is
  // destroyed.
  void TearDown() override { machine::StopMachineThread(); }

  static std::uint8_t Reg(std::uint16_t base, std::uint16_t offset) {
    return machine::In(static_cast<std::uint16_t>(base + offset));
  }
  static void SetReg(std::uint16_t base, std::uint16_t offset, std::uint8_t value) {
    machine::Out(static_cast<std::uint16_t>(base + offset), value);
  }
  // The divisor latch shares its addresses with other registers and shows only while DLAB is set.
  // LCR is saved first and put back afterwards, so the line settings stay as they were.
  static std::uint16_t Divisor(std::uint16_t base) {
    const std::uint8_t lcr = Reg(base, uart::kLcr);
    SetReg(base, uart::kLcr, lcr | uart::kLcrDlab);
    const std::uint16_t divisor =
        static_cast<std::uint16_t>(Reg(base, uart::kDll) | (Reg(base, uart::kDlm) << 8));
    SetReg(base, uart::kLcr, lcr);
    return divisor;
  }

  int Open(int port = 1, int rate = 2400, int parity = 0, int stop = 1, int data = 8) {
    int status = 99;
    serial::ComOpen(port, rate, parity, stop, data, status);
    return status;
  }
  int Write(const std::string& text, int port = 1) {
    int status = 99;
    serial::ComWriteString(port, text, status);
    return status;
  }
  std::string Read(int maximum = 1024, int port = 1) {
    int status = 99;
    std::string text;
    serial::ComReadString(port, maximum, text, status);
    EXPECT_EQ(status, 0);
    return text;
  }
  int RxCount(int port = 1) {
    int count = -1, status = 99;
    serial::ComRxCount(port, count, status);
    EXPECT_EQ(status, 0);
    return count;
  }
  // ComTxStatus restarts its sent count on each call, so using this helper discards the count
  // gathered so far.
  int Pending(int port = 1) {
    int sent = 0, pending = -1, status = 99;
    serial::ComTxStatus(port, sent, pending, status);
    EXPECT_EQ(status, 0);
    return pending;
  }

  ScriptLine line_;
};

}  // namespace testing_support
