#include "support/serial/port_service.h"

#include <utility>

#include "platform/machine/io_bus.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/timer_tick.h"
#include "platform/machine/uart_registers.h"
#include "support/serial/irq_lines.h"
#include "support/serial/port_table.h"
#include "support/serial/receive_flow.h"

namespace serial {

namespace {

using namespace uart;

// The transmit ring as one service sees it: the read position and the bytes taken are handed
// back once, when the bytes it counted are gone and at its end, not per byte, so the program
// adding bytes on another core does not meet an atomic step for every byte sent. The service
// stops only after a fresh look finds the ring empty: a program that then adds bytes sees the
// count go up from zero and starts the transmitter again.
struct Transmitting {
  std::uint16_t read = 0;
  std::uint16_t counted = 0;  // bytes known to wait, not yet taken
  std::uint16_t taken = 0;    // taken and not yet handed back
  std::uint16_t sent = 0;     // this service's bytes, added to the port's count at its end
};

void HandBack(PortBlock& b, Transmitting& t) {
  b.tx.read = t.read;
  if (t.taken) b.tx.count.fetch_sub(t.taken);
  t.taken = 0;
}

bool BytesWaiting(PortBlock& b, Transmitting& t) {
  if (t.counted) return true;
  HandBack(b, t);
  t.counted = b.tx.count;
  return t.counted != 0;
}

void Send(PortBlock& b, Transmitting& t) {
  const std::uint8_t byte = b.space[t.read];
  t.read = b.tx.Next(t.read);
  --t.counted;
  ++t.taken;
  machine::Out(b.base, byte);
  ++t.sent;
  if (b.pacing_ticks) b.pacing_countdown = b.pacing_ticks;
}

void Transmit(PortBlock& b, std::uint8_t lsr, std::uint8_t msr, Transmitting& t) {
  if (!(lsr & kLsrThre) || b.pacing_countdown || !BytesWaiting(b, t)) return;
  if (b.cts_flow) {
    if (msr & kMsrCts)
      Send(b, t);
    else
      b.restart_countdown = 1;
  } else if (b.stopped || b.tx_hold) {
    b.restart_countdown = 1;
  } else {
    Send(b, t);
  }
}

void Store(PortBlock& b, std::uint8_t byte) {
  Ring& rx = b.rx;
  if (rx.count >= rx.size) {
    b.overrun_count.fetch_add(1);
    return;
  }
  b.space[rx.write] = byte;
  rx.write = rx.Next(rx.write);
  rx.count.fetch_add(1);
  HoldReceiverWhenFull(b);
}

void Receive(PortBlock& b, std::uint8_t lsr) {
  if (!(lsr & kLsrDataReady)) return;
  const std::uint8_t byte = machine::In(b.base);
  if (b.xon_xoff) {
    if (byte == b.xoff_char) {
      b.stopped = 1;
      b.xoff_timer = 0;
      return;
    }
    if (b.stopped) {
      if (byte == b.xon_char) {
        b.stopped = 0;
        b.xoff_timer = 0;
      }
      return;
    }
  }
  Store(b, byte);
}

void CountLineErrors(PortBlock& b, std::uint8_t lsr) {
  if (!(lsr & kLsrErrors)) return;
  if (lsr & kLsrBreak) {
    if (b.ticks_since_line_error >= 3) {
      b.break_count.fetch_add(1);
      b.ticks_since_line_error = 0;
    }
  } else {
    b.ticks_since_line_error = 0;
  }
  if (lsr & kLsrFraming) b.framing_count.fetch_add(1);
  if (lsr & kLsrParity) b.parity_count.fetch_add(1);
  if (lsr & kLsrOverrun) b.overrun_count.fetch_add(1);
}

void Service(PortBlock& b) {
  b.ticks_since_service = 0;
  if (b.suspended || !b.set_up) return;
  Transmitting t{b.tx.read};
  std::uint8_t msr = 0;
  std::uint8_t lsr = 0;
  do {
    msr = machine::In(b.msr_port);
    lsr = machine::In(b.lsr_port);
    Transmit(b, lsr, msr, t);
    Receive(b, lsr);
    CountLineErrors(b, lsr);
  } while (!(machine::In(b.iir_port) & kIirNoInterrupt));
  HandBack(b, t);
  // The samples are shown once the service is over, so a carrier seen gone comes with every
  // byte that arrived before it already in the ring: those are the caller's last words. Stored
  // only when they change, since the main side reads them on another core all the time.
  if (b.last_msr.load(std::memory_order_relaxed) != msr)
    b.last_msr.store(msr, std::memory_order_release);
  if (b.last_lsr.load(std::memory_order_relaxed) != lsr)
    b.last_lsr.store(lsr, std::memory_order_release);
  // The main side cannot look while the service runs on a PC: one update shows the same count.
  if (t.sent) b.bytes_sent.fetch_add(t.sent, std::memory_order_relaxed);
}

bool Active(const PortBlock& b) { return b.open && !b.suspended && b.set_up; }

// One entry per IRQ line, each with its own far address.
template <int Irq>
void InterruptEntryOf(machine::Regs&) {
  ++driver.service_running;
  // The line is edge-triggered: with two ports on it, one that asks again while the other is
  // being served raises no new edge, so go round until both are quiet.
  for (int round = 0; round < 8; ++round) {
    bool again = false;
    for (int i = 0; i < driver.chain_length[Irq]; ++i) {
      const int slot = driver.irq_chain[Irq][i];
      ServiceSlot(slot);
      const PortBlock& b = Block(slot);
      if (driver.chain_length[Irq] > 1 && Active(b) && !(machine::In(b.iir_port) & kIirNoInterrupt))
        again = true;
    }
    if (!again) break;
  }
  UpdateTickDemand();
  --driver.service_running;
  EndOfInterrupt(Irq);
}

template <int... Irqs>
constexpr std::array<machine::Handler, kIrqCount> MakeEntries(std::integer_sequence<int, Irqs...>) {
  return {InterruptEntryOf<Irqs>...};
}

constexpr auto kEntries = MakeEntries(std::make_integer_sequence<int, kIrqCount>{});

}  // namespace

void ServiceSlot(int slot) {
  bool expected = false;
  if (!driver.slot_servicing[slot - 1].compare_exchange_strong(expected, true)) return;
  Service(blocks[slot - 1]);
  driver.slot_servicing[slot - 1] = false;
}

namespace {

void StartTransmitterNow(int slot) {
  // Posted work may run after the port was handed back: its UART is no longer ours to touch.
  if (!Block(slot).open) return;
  ServiceSlot(slot);
  UpdateTickDemand();
}

}  // namespace

void StartTransmitter(int slot) { machine::RunOnMachine(StartTransmitterNow, slot); }

void UpdateTickDemand() {
  machine::InterruptsOff off;
  bool wanted = false;
  for (const PortBlock& b : blocks) {
    if (!b.open) continue;
    wanted |=
        b.pacing_countdown || b.restart_countdown || b.tx.count > 0 || (b.xon_xoff && b.stopped);
  }
  machine::SetTicksWanted(wanted);
}

machine::FarPtr InterruptEntry(int irq) { return machine::RegisterHandler(kEntries[irq]); }

}  // namespace serial
