/*
 * Changes to the modem control lines go straight to the UART, while the status calls return copies
 * held in the port's block and do not touch the hardware. Suspending sets a flag that makes the
 * port service return early, and resuming clears it and arranges a tick to start service again.
 */
#include "platform/machine/io_bus.h"
#include "platform/machine/uart_registers.h"
#include "support/serial/driver_state.h"
#include "support/serial/port_service.h"
#include "support/serial/port_table.h"
#include "support/serial/serial_driver.h"

// DTR and RTS, the status bytes as the last port service sampled them, the error counters,
// and suspending the port around a DOS shell.
namespace serial {

namespace {

// The highest bit comes first: B0h becomes 1, 0, 1, 1, 0, 0, 0, 0. For the modem status, bits[0]
// is therefore carrier detect.
void SplitBits(std::uint8_t value, int bits[8]) {
  for (int i = 0; i < 8; ++i) bits[i] = (value >> (7 - i)) & 1;
}

void ChangeMcr(int port, std::uint8_t set, std::uint8_t clear, int& status) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status != kOk) return;
  // The register address is filled in by an open, so before one there is no port to write to.
  if (!b->set_up) {
    status = kNeverSetUp;
    return;
  }
  machine::InterruptsOff off;
  // Reading first keeps the other bits, among them OUT2, which on a PC lets the UART's interrupt
  // reach the controller. Interrupts are off so that no service changes RTS between the read and
  // the write.
  machine::Out(b->mcr_port, static_cast<std::uint8_t>((machine::In(b->mcr_port) | set) & ~clear));
}

}  // namespace

void ComDtrOn(int port, int& status) { ChangeMcr(port, uart::kMcrDtr, 0, status); }
void ComDtrOff(int port, int& status) { ChangeMcr(port, 0, uart::kMcrDtr, status); }
void ComRtsOn(int port, int& status) { ChangeMcr(port, uart::kMcrRts, 0, status); }
void ComRtsOff(int port, int& status) { ChangeMcr(port, 0, uart::kMcrRts, status); }

void ComModemBits(int port, int bits[8], int& status) {
  PortBlock* b = nullptr;
  status = OpenPort(port, b);
  if (status == kOk) SplitBits(b->last_msr, bits);
}

void ComLineBits(int port, int bits[8], int& status) {
  PortBlock* b = nullptr;
  status = OpenPort(port, b);
  if (status == kOk) SplitBits(b->last_lsr, bits);
}

void ComStatusRegs(int port, int& line_status, int& modem_status, int& status) {
  PortBlock* b = nullptr;
  status = OpenPort(port, b);
  if (status != kOk) return;
  line_status = b->last_lsr;
  modem_status = b->last_msr;
}

void ComErrorCounts(int port, int& breaks, int& framing, int& parity, int& overrun, int& status) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status != kOk) return;
  // Reading resets the counts. The exchange does both in one step, so an error counted by the
  // service meanwhile shows up in the next call. Each counter is one byte and wraps to 0 after
  // 255.
  breaks = b->break_count.exchange(0);
  framing = b->framing_count.exchange(0);
  parity = b->parity_count.exchange(0);
  overrun = b->overrun_count.exchange(0);
}

void ComSuspend(int port, int& status) {
  PortBlock* b = nullptr;
  status = OpenPort(port, b);
  // The port stays open with its vector in place, but Service returns before it reads or writes
  // the UART.
  if (status == kOk) b->suspended = 1;
}

void ComResume(int port, int& status) {
  PortBlock* b = nullptr;
  status = OpenPort(port, b);
  if (status != kOk) return;
  {
    machine::InterruptsOff off;
    b->suspended = 0;
    // The next tick serves the port and clears whatever the UART collected meanwhile.
    b->restart_countdown = 1;
  }
  // The countdown set above makes this call ask for ticks, without which it would never run out.
  UpdateTickDemand();
}

void ComIsSuspended(int port, int& suspended, int& status) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status == kOk) suspended = b->suspended;
}

}  // namespace serial
