/*
 * Runs the port trace against a powered-on machine and reads its file back. SetUp puts a scripted
 * line on COM1 and makes a fresh temporary folder; a test then opens the trace there, reads and
 * writes ports, and flushes or closes the trace before comparing. Accesses checks and strips the
 * time stamps, so the comparison is on exact text.
 */
#include "platform/host/port_trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart.h"
#include "platform/machine/uart_registers.h"
#include "tests/fixtures/script_line.h"

namespace {

using namespace uart;

constexpr std::uint16_t kCom1 = 0x3F8;

class PortTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    // mkdtemp replaces the six X's in place, so this has to be a writable array; the folder's real
    // name is in it only after the call has succeeded.
    char pattern[] = "/tmp/quips-port-trace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    path_ = root_ + "/ports.trace";
  }
  void TearDown() override {
    host::ClosePortTrace();
    // line_ is destroyed with the fixture soon after this, so the machine has to let go of its
    // address here.
    machine::DetachLines();
    std::filesystem::remove_all(root_);
  }

  std::vector<std::string> Lines() const {
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The accesses of the trace without their time stamps, which must rise line by line.
  std::vector<std::string> Accesses() const {
    // Padding, seconds, six digits of microseconds, then the access: "  12.000345 outb 03FB 80
    // LCR" gives 12, 000345 and "outb 03FB 80 LCR".
    const std::regex stamped(R"( *(\d+)\.(\d{6}) (.*))");
    std::vector<std::string> accesses;
    double last = 0;
    for (const std::string& line : Lines()) {
      if (line.starts_with("#")) continue;
      std::smatch m;
      if (!std::regex_match(line, m, stamped)) {
        ADD_FAILURE() << "not a trace line: " << line;
        continue;
      }
      const double at = std::stod(m[1].str() + "." + m[2].str());
      // Equal stamps pass, since two accesses can fall within one microsecond.
      EXPECT_GE(at, last) << line;
      last = at;
      accesses.push_back(m[3]);
    }
    return accesses;
  }

  testing_support::ScriptLine line_;
  std::string root_, path_;
};

std::string Hex(std::uint8_t value) {
  // Two digits and the closing zero; a byte never needs more.
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

TEST_F(PortTraceTest, EveryAccessIsOneLineNamingTheRegisterItReached) {
  ASSERT_EQ(host::OpenPortTrace(path_), "");
  // With the divisor latch open, 03F8 and 03F9 must be named DLL and DLM. Once the latch is closed
  // again below, the same 03F8 is THR when written and RBR when read.
  machine::Out(kCom1 + kLcr, kLcrDlab);
  machine::Out(kCom1 + kDll, 3);
  machine::Out(kCom1 + kDlm, 0);
  const std::uint8_t divisor_low = machine::In(kCom1 + kDll);
  machine::Out(kCom1 + kLcr, kLcr8DataBits);
  machine::Out(kCom1 + kThr, 'A');
  // Port 03FA is named by direction as well: FCR when written, IIR when read.
  machine::Out(kCom1 + kFcr, 0);
  const std::uint8_t iir = machine::In(kCom1 + kIir);
  line_.Feed("Z");
  // Lets the machine run once, so that the fed byte has reached the receive register before it is
  // read.
  machine::Step();
  const std::uint8_t lsr = machine::In(kCom1 + kLsr);
  const std::uint8_t rbr = machine::In(kCom1 + kRbr);
  machine::Out(kCom1 + kScr, 0x5C);
  const std::uint8_t none = machine::In(0x2FD);  // no UART at COM2
  machine::Out(0x2F8, 0x07);
  host::FlushPortTrace();
  // Bytes that were read are filled in from the reads themselves, which ties each traced value to
  // what the caller got; the fixed values are checked separately below.
  const std::vector<std::string> expected = {
      "outb 03FB 80 LCR",
      "outb 03F8 03 DLL",
      "outb 03F9 00 DLM",
      "inb  03F8 " + Hex(divisor_low) + " DLL",
      "outb 03FB 03 LCR",
      "outb 03F8 41 THR",
      "outb 03FA 00 FCR",
      "inb  03FA " + Hex(iir) + " IIR",
      "inb  03FD " + Hex(lsr) + " LSR",
      "inb  03F8 " + Hex(rbr) + " RBR",
      "outb 03FF 5C SCR",
      "inb  02FD " + Hex(none),
      "outb 02F8 07",
  };
  EXPECT_EQ(Accesses(), expected);  // flushed, not yet closed
  EXPECT_EQ(divisor_low, 3);
  EXPECT_EQ(rbr, 'Z');
  EXPECT_EQ(none, 0xFF);
  ASSERT_FALSE(Lines().empty());
  EXPECT_TRUE(Lines()[0].starts_with("# Port accesses from ")) << Lines()[0];
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the caller's bytes are in it

  // After the end nothing more is written.
  host::ClosePortTrace();
  machine::Out(kCom1 + kScr, 0x11);
  EXPECT_EQ(Accesses(), expected);
}

TEST_F(PortTraceTest, AFileThatCannotBeMadeIsOneLineAndNoTrace) {
  const std::string missing = root_ + "/no such folder/ports.trace";
  EXPECT_EQ(host::OpenPortTrace(missing),
            "The port trace ( " + missing + " ) cannot be opened: No such file or directory");
  // The access, the flush and the close run with no trace open, and must still leave no file
  // behind.
  machine::Out(kCom1 + kScr, 0x11);
  host::FlushPortTrace();
  host::ClosePortTrace();
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// The machine thread and the program make accesses at once; every one is a whole line.
TEST_F(PortTraceTest, AccessesFromTwoThreadsAreWholeLines) {
  ASSERT_EQ(host::OpenPortTrace(path_), "");
  constexpr int kEach = 2000;
  std::thread uart_side([] {
    for (int i = 0; i < kEach; ++i) machine::In(kCom1 + kLsr);
  });
  // The value wraps at 256, so each byte value is written several times over.
  for (int i = 0; i < kEach; ++i) machine::Out(0x2FF, static_cast<std::uint8_t>(i));
  uart_side.join();
  host::ClosePortTrace();
  int lsr_reads = 0, floating_writes = 0;
  for (const std::string& access : Accesses()) {
    // 60 is an idle UART's line status: holding register empty (20) plus transmitter empty (40).
    lsr_reads += access == "inb  03FD 60 LSR";
    // "outb 02FF " is 10 characters and the value adds 2, so a length of 12 rules out a cut line
    // or trailing text.
    floating_writes += access.starts_with("outb 02FF ") && access.size() == 12;
  }
  EXPECT_EQ(lsr_reads, kEach);
  EXPECT_EQ(floating_writes, kEach);
}

}  // namespace
