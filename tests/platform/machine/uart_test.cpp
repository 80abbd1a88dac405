/*
 * Drives the machine's serial port from both ends: the tests read and write its registers through
 * machine::In and machine::Out, as a program would, while a ScriptLine plays the wire, supplying
 * bytes, errors and modem status and recording what comes out. machine::Step() brings the two ends
 * together, so a test usually changes one side, steps, then checks the other. Several register
 * reads change the port's state, which makes the order of the checks part of a test. The last two
 * tests also go through the PIC and count the interrupts that arrive at vector 0x0C.
 */
#include "platform/machine/uart.h"

#include <gtest/gtest.h>

#include "platform/machine/bios_data_area.h"
#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/memory.h"
#include "platform/machine/pic.h"
#include "platform/machine/uart_registers.h"
#include "tests/fixtures/script_line.h"

namespace {

using namespace uart;
using testing_support::ScriptLine;

constexpr std::uint16_t kBase = 0x3F8;

// A read can consume what it shows: LSR drops its error bits, IIR takes a THRE interrupt, MSR
// drops its deltas and RBR removes a byte. An extra call can change the next result.
std::uint8_t Reg(std::uint16_t offset) { return machine::In(kBase + offset); }
void SetReg(std::uint16_t offset, std::uint8_t value) { machine::Out(kBase + offset, value); }

class UartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the attach, since a power-on takes attached lines away.
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
  }
  ScriptLine line_;
};

TEST_F(UartTest, ExistsOnlyWhereALineIsAttached) {
  EXPECT_EQ(machine::In(0x2F8 + kLsr), 0xFF);
  EXPECT_EQ(Reg(kLsr), kLsrThre | kLsrTemt);
  EXPECT_EQ(Reg(kIir), kIirNoInterrupt);
  EXPECT_EQ(machine::PeekWord(machine::kBiosSegment, machine::kBdaComBase), 0x3F8);
  EXPECT_EQ(machine::PeekWord(machine::kBiosSegment, machine::kBdaComBase + 2), 0);
  ScriptLine other;
  EXPECT_FALSE(machine::AttachLine(kBase, 4, &other)) << "ports already taken";
  machine::PowerOn();
  EXPECT_EQ(Reg(kLsr), 0xFF);
  EXPECT_EQ(machine::PeekWord(machine::kBiosSegment, machine::kBdaComBase), 0);
}

TEST_F(UartTest, DivisorLatchAndLineControlReachTheLine) {
  // With DLAB set, offsets 0 and 1 are the two divisor bytes; the LCR write below clears it again.
  // Divisor 48 gives 115200 / 48 = 2400 bits per second, and 7 data bits (0x02), parity on (0x08)
  // and even (0x10) add up to 0x1A.
  SetReg(kLcr, kLcrDlab);
  SetReg(kDll, 48);
  SetReg(kDlm, 0);
  EXPECT_EQ(Reg(kDll), 48);
  SetReg(kLcr, kLcr7DataBits | kLcrParityEnable | kLcrEvenParity);
  SetReg(kIer, 0x05);
  EXPECT_EQ(Reg(kIer), 0x05) << "DLAB off: offset 1 is IER again";
  machine::Step();
  ASSERT_FALSE(line_.framings().empty());
  const machine::Framing f = line_.framings().back();
  EXPECT_EQ(f.divisor, 48);
  EXPECT_EQ(f.lcr, 0x1A);
  EXPECT_EQ(f.BitsPerSecond(), 2400u);
  EXPECT_EQ(f.DataBits(), 7);
  EXPECT_TRUE(f.ParityOn());
  EXPECT_TRUE(f.EvenParity());
  EXPECT_EQ(f.StopBits(), 1);

  SetReg(kMcr, kMcrDtr | kMcrOut2);
  machine::Step();
  ASSERT_FALSE(line_.controls().empty());
  EXPECT_EQ(line_.controls().back(), (machine::ModemControl{.dtr = true, .rts = false}));
  const auto count = line_.controls().size();
  SetReg(kMcr, kMcrDtr);  // OUT2 only: DTR/RTS unchanged
  machine::Step();
  EXPECT_EQ(line_.controls().size(), count);
}

// Each error a line reports is its own status bit, latched until LSR is read.
TEST_F(UartTest, EachLineErrorLatchesItsOwnStatusBit) {
  const struct {
    machine::LineErrors errors;
    std::uint8_t bits;
  } cases[] = {
      {{.break_signal = true}, kLsrBreak},
      {{.framing = true}, kLsrFraming},
      {{.parity = true}, kLsrParity},
      {{.overrun = true}, kLsrOverrun},
      {{.break_signal = true, .framing = true, .parity = true, .overrun = true}, kLsrErrors},
  };
  for (const auto& c : cases) {
    line_.InjectErrors(c.errors);
    machine::Step();
    EXPECT_EQ(Reg(kLsr) & kLsrErrors, c.bits) << static_cast<int>(c.bits);
    EXPECT_EQ(Reg(kLsr) & kLsrErrors, 0) << static_cast<int>(c.bits);
  }
}

// Every condition at once, then taken away one by one: IIR names them in priority order and
// each read clears its own.
TEST_F(UartTest, InterruptIdentificationInPriorityOrder) {
  SetReg(kIer, kIerMask);
  line_.Feed("A");
  line_.InjectErrors({.framing = true});
  // ScriptLine starts with DCD, CTS and DSR up, so only DCD changes here and only its delta is
  // expected.
  line_.SetStatus({.dcd = false, .cts = true, .dsr = true});
  machine::Step();
  EXPECT_EQ(Reg(kIir), kIirLineStatus);
  EXPECT_EQ(Reg(kLsr) & (kLsrFraming | kLsrDataReady), kLsrFraming | kLsrDataReady);
  EXPECT_EQ(Reg(kLsr) & kLsrFraming, 0) << "reading LSR cleared the error";
  EXPECT_EQ(Reg(kIir), kIirRxData);
  EXPECT_EQ(Reg(kRbr), 'A');
  EXPECT_EQ(Reg(kIir), kIirTxEmpty) << "enabled with THR empty: THRE pending";
  EXPECT_EQ(Reg(kIir), kIirModemStatus) << "reading IIR took the THRE interrupt";
  EXPECT_EQ(Reg(kMsr), kMsrDeltaDcd | kMsrCts | kMsrDsr);
  EXPECT_EQ(Reg(kMsr), kMsrCts | kMsrDsr) << "reading MSR cleared the delta";
  EXPECT_EQ(Reg(kIir), kIirNoInterrupt);
}

TEST_F(UartTest, ModemStatusDeltas) {
  // CTS falls and RI rises, but only CTS leaves a delta: RI is flagged on its trailing edge, which
  // the second half produces. CTS stays low there, and the MSR read between has cleared its delta.
  line_.SetStatus({.dcd = true, .cts = false, .dsr = true, .ri = true});
  machine::Step();
  EXPECT_EQ(Reg(kMsr), kMsrDeltaCts | kMsrDcd | kMsrDsr | kMsrRi);
  line_.SetStatus({.dcd = true, .cts = false, .dsr = false, .ri = false});
  machine::Step();
  EXPECT_EQ(Reg(kMsr), kMsrDeltaDsr | kMsrTrailingRi | kMsrDcd);
}

TEST_F(UartTest, BytesGoOutInOrderAndBackpressureShowsAsCtsLow) {
  // The line takes nothing, so written bytes pile up until THRE stays clear and ends the loop; the
  // limit of 10000 only stops a port that never fills. The line's own CTS stays up throughout, so
  // the low CTS seen in MSR comes from the backlog.
  line_.AcceptOnly(0);
  std::string written;
  for (int i = 0; (Reg(kLsr) & kLsrThre) && i < 10000; ++i) {
    const auto b = static_cast<std::uint8_t>('a' + i % 26);
    SetReg(kThr, b);
    written.push_back(static_cast<char>(b));
    machine::Step();
  }
  EXPECT_FALSE(Reg(kLsr) & kLsrThre) << "the wire filled up";
  EXPECT_EQ(Reg(kMsr) & (kMsrCts | kMsrDeltaCts), kMsrDeltaCts);
  line_.AcceptAll();
  machine::Step();
  EXPECT_EQ(Reg(kMsr) & (kMsrCts | kMsrDeltaCts), kMsrCts | kMsrDeltaCts);
  EXPECT_EQ(Reg(kLsr) & (kLsrThre | kLsrTemt), kLsrThre | kLsrTemt);
  EXPECT_EQ(line_.Sent(), written);
}

TEST_F(UartTest, ReceivedBytesAreNotLostWhileTheProgramIsSlow) {
  std::string fed;
  // Multiplying by 7 runs through all 256 byte values before repeating, so zero and high bytes are
  // covered and a lost or swapped byte shows up.
  for (int i = 0; i < 10000; ++i) fed.push_back(static_cast<char>(i * 7));
  line_.Feed(fed);
  std::string got;
  for (int i = 0; i < 20000 && got.size() < fed.size(); ++i) {
    machine::Step();
    while (Reg(kLsr) & kLsrDataReady) got.push_back(static_cast<char>(Reg(kRbr)));
  }
  EXPECT_EQ(got, fed);
  EXPECT_EQ(Reg(kLsr) & kLsrOverrun, 0);
}

int interrupts = 0;
// Reading IIR takes the THRE interrupt, and the EOI ends the service at the PIC, which otherwise
// would hold back further requests of this level.
void CountInterrupt(machine::Regs&) {
  ++interrupts;
  (void)machine::In(kBase + kIir);
  machine::Out(machine::kPicMasterCommand, machine::kPicEoi);
}

TEST_F(UartTest, InterruptReachesItsVectorOnlyThroughOut2) {
  interrupts = 0;
  machine::SetVector(0x0C, machine::RegisterHandler(CountInterrupt));
  // Clearing bit 4 of the PIC mask lets IRQ 4 through, which arrives at vector 0x0C.
  machine::Out(machine::kPicMasterData, machine::In(machine::kPicMasterData) & ~0x10);
  SetReg(kIer, kIerTxEmpty);
  machine::Step();
  EXPECT_EQ(interrupts, 0) << "OUT2 clear keeps the interrupt off the bus";
  // THRE is disabled while OUT2 is raised, then enabled with THR empty, which makes it pending
  // anew with the way to the bus open.
  SetReg(kIer, 0);
  SetReg(kMcr, kMcrOut2);
  SetReg(kIer, kIerTxEmpty);
  machine::Step();
  EXPECT_EQ(interrupts, 1);
}

// A handler that takes THRE and writes the next byte leaves the line down and up again inside
// its service: the PIC holds a new request for it (an edge), which a handler that only takes
// THRE leaves none of. The UART tells the PIC about its line late, so this must still hold.
int bytes_to_write = 0;
// Overwritten by each service, so after a chain of them it holds what the last one saw.
std::uint8_t irr_seen = 0;
void WriteWhileAny(machine::Regs&) {
  ++interrupts;
  (void)machine::In(kBase + kIir);
  if (bytes_to_write > 0) {
    --bytes_to_write;
    machine::Out(kBase + kThr, 'x');
  }
  // This command selects IRR for the next read of the same port; bit 4 there is a waiting request
  // from the UART.
  machine::Out(machine::kPicMasterCommand, machine::kPicReadIrr);
  irr_seen = machine::In(machine::kPicMasterCommand);
  machine::Out(machine::kPicMasterCommand, machine::kPicEoi);
}

// Trace: 'w' raises the first interrupt, the first and second services each write an 'x' and so
// cause another, and the third finds bytes_to_write at 0. That makes three interrupts and "wxx" on
// the line.
TEST_F(UartTest, ServiceThatWritesAgainRaisesANewRequest) {
  interrupts = 0;
  bytes_to_write = 2;
  machine::SetVector(0x0C, machine::RegisterHandler(WriteWhileAny));
  machine::Out(machine::kPicMasterData, machine::In(machine::kPicMasterData) & ~0x10);
  SetReg(kMcr, kMcrOut2);
  SetReg(kIer, kIerTxEmpty);
  {
    machine::InterruptsOff off;  // held: the request waits in IRR
    machine::Out(machine::kPicMasterCommand, machine::kPicReadIrr);
    EXPECT_EQ(machine::In(machine::kPicMasterCommand) & 0x10, 0x10);
    (void)Reg(kIir);  // THRE taken: the request is withdrawn
    machine::Out(machine::kPicMasterCommand, machine::kPicReadIrr);
    EXPECT_EQ(machine::In(machine::kPicMasterCommand) & 0x10, 0);
    // THRE comes up again without a Step, so the new request must show in IRR on the very next
    // read.
    SetReg(kThr, 'w');
    machine::Out(machine::kPicMasterCommand, machine::kPicReadIrr);
    EXPECT_EQ(machine::In(machine::kPicMasterCommand) & 0x10, 0x10);
  }
  machine::Step();
  EXPECT_EQ(interrupts, 3) << "two written again, the third only took THRE";
  EXPECT_EQ(irr_seen & 0x10, 0);
  EXPECT_EQ(line_.Sent(), "wxx");
}

}  // namespace
