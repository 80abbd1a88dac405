/*
 * Opens, reconfigures and closes a serial port and reports its settings. An open finds the port's
 * slot, checks the settings, saves and programs the UART, takes the interrupt vector, drains stale
 * input, resets the block and unmasks the line last; a close masks the line, unless it is shared,
 * before it restores anything. The work runs on the slot's PortBlock and the shared driver tables,
 * and each entry point stops at the first failure with its code in status.
 */
#include "platform/machine/io_bus.h"
#include "platform/machine/timer_tick.h"
#include "platform/machine/uart_registers.h"
#include "support/serial/dos_hooks.h"
#include "support/serial/driver_state.h"
#include "support/serial/irq_lines.h"
#include "support/serial/port_service.h"
#include "support/serial/port_table.h"
#include "support/serial/saved_registers.h"
#include "support/serial/serial_driver.h"

namespace serial {

namespace {

using namespace uart;

constexpr std::uint8_t kIerAll = kIerRxData | kIerTxEmpty | kIerLineStatus | kIerModemStatus;
constexpr std::uint8_t kMcrOnline = kMcrDtr | kMcrRts | kMcrOut2;
constexpr std::uint16_t kOpenDrainTicks = 18;
// Indexed by data bits minus 5, so 8 data bits pick the last entry.
constexpr std::uint8_t kWordLengths[4] = {kLcr5DataBits, kLcr6DataBits, kLcr7DataBits,
                                          kLcr8DataBits};
// Indexed by the parity code: 0 none, 1 odd, 2 even, 3 mark, 4 space.
constexpr std::uint8_t kParityBits[5] = {0x00, kLcrParityEnable, kLcrParityEnable | kLcrEvenParity,
                                         kLcrParityEnable | kLcrStickParity,
                                         kLcrParityEnable | kLcrEvenParity | kLcrStickParity};

// The rate codes the driver takes; the divisor is 115200 / rate.
constexpr int kRates[] = {50,   75,   110,  134,  150,   300,   600,  1200, 1800,
                          2000, 2400, 4800, 9600, 14400, 19200, -384, -576, -1152};

// Returns the divisor, or 0 for a code not in the table.
std::uint16_t DivisorFor(int rate_code) {
  for (int code : kRates) {
    if (code != rate_code) continue;
    // A negative code counts hundreds, which keeps fast rates within 16 bits: -384 means 38400,
    // giving divisor 3, while 9600 gives 12.
    const unsigned rate =
        code > 0 ? static_cast<unsigned>(code) : static_cast<unsigned>(-code) * 100;
    return static_cast<std::uint16_t>(kBaseRate / rate);
  }
  return 0;
}

// Checks the framing in the driver's order; fills divisor and line control.
int CheckSettings(int rate_code, int parity, int stop_bits, int data_bits, std::uint16_t& divisor,
                  std::uint8_t& line_control) {
  // The block and the UART are not touched here, so a caller can refuse bad settings before it
  // changes the line. The order of the checks decides which code is reported when several values
  // are wrong.
  divisor = DivisorFor(rate_code);
  if (divisor == 0) return kBadRate;
  if (parity < 0 || parity > 4) return kBadParity;
  if (stop_bits != 1 && stop_bits != 2) return kBadStopBits;
  if (data_bits < 5 || data_bits > 8) return kBadDataBits;
  line_control = static_cast<std::uint8_t>(
      kParityBits[parity] | (stop_bits == 2 ? kLcrTwoStopBits : 0) | kWordLengths[data_bits - 5]);
  return kOk;
}

void ProgramDivisor(const PortBlock& b, std::uint16_t divisor, std::uint8_t line_control) {
  // While the DLAB bit is set, the base port and the IER port reach the divisor latch instead of
  // the data and interrupt enable registers. An interrupt in between would read divisor bytes as
  // received data; the last write switches the registers back.
  machine::InterruptsOff off;
  machine::Out(b.lcr_port, kLcrDlab);
  machine::Out(b.base, static_cast<std::uint8_t>(divisor & 0xFF));
  machine::Out(b.ier_port, static_cast<std::uint8_t>(divisor >> 8));
  machine::Out(b.lcr_port, line_control);
}

void NoteSettings(PortBlock& b, int rate_code, int parity, int stop_bits, int data_bits) {
  b.rate_code = static_cast<std::int16_t>(rate_code);
  b.parity = static_cast<std::uint8_t>(parity);
  b.stop_bits = static_cast<std::uint8_t>(stop_bits);
  b.data_bits = static_cast<std::uint8_t>(data_bits);
}

void TakeAddresses(PortBlock& b, const PortEntry& entry) {
  b.irq = entry.irq;
  b.base = entry.base;
  b.ier_port = static_cast<std::uint16_t>(b.base + kIer);
  b.iir_port = static_cast<std::uint16_t>(b.base + kIir);
  b.lcr_port = static_cast<std::uint16_t>(b.base + kLcr);
  b.mcr_port = static_cast<std::uint16_t>(b.base + kMcr);
  b.lsr_port = static_cast<std::uint16_t>(b.base + kLsr);
  b.msr_port = static_cast<std::uint16_t>(b.base + kMsr);
}

// Adds the slot to the ports served on this line and points the line's vector at the driver. A
// slot already in the chain is left alone, so opening twice neither duplicates it nor saves the
// driver's own vector as the original.
void JoinChain(int slot, int irq) {
  auto& chain = driver.irq_chain[irq];
  auto& length = driver.chain_length[irq];
  for (int i = 0; i < length; ++i)
    if (chain[i] == slot) return;
  // ComClose leaves vector_saved set, so a later open on the same line keeps the vector saved
  // first, and CleanUp still knows what to put back.
  if (!driver.vector_saved[slot - 1] || driver.saved_vector_irq[slot - 1] != irq) {
    // With the other slot already on this line the vector is ours: keep the one it saved.
    driver.saved_vector[slot - 1] =
        length > 0 ? driver.saved_vector[chain[0] - 1] : machine::GetVector(VectorOf(irq));
    driver.saved_vector_irq[slot - 1] = static_cast<std::uint8_t>(irq);
    driver.vector_saved[slot - 1] = true;
  }
  // There is one entry per slot and duplicates were turned away above, so the chain cannot
  // overflow.
  chain[length++] = static_cast<std::uint8_t>(slot);
  machine::SetVector(VectorOf(irq), InterruptEntry(irq));
}

// Returns whether the line has no open port left.
bool LeaveChain(int slot, int irq) {
  auto& chain = driver.irq_chain[irq];
  auto& length = driver.chain_length[irq];
  for (int i = 0; i < length; ++i) {
    if (chain[i] != slot) continue;
    // Later entries move down because the service loop reads the first chain_length entries
    // without gaps.
    for (int j = i + 1; j < length; ++j) chain[j - 1] = chain[j];
    --length;
    break;
  }
  return length == 0;
}

// Reads the UART until it reports nothing pending, for at most about a second.
void Drain(PortBlock& b) {
  // The loop does not advance this count itself: it relies on ticks running, or a UART that kept
  // reporting interrupts would hold the open forever.
  b.open_drain_ticks = 0;
  do {
    // Kept as the first sample: the carrier is known from the moment the port is open.
    b.last_lsr = machine::In(b.lsr_port);
    b.last_msr = machine::In(b.msr_port);
    // The byte is thrown away. Reading the line status, modem status, data and IIR registers each
    // clears its own interrupt cause, so together they bring the UART to rest.
    machine::In(b.base);
  } while (!(machine::In(b.iir_port) & kIirNoInterrupt) && b.open_drain_ticks <= kOpenDrainTicks);
}

void EmptyRings(PortBlock& b) {
  machine::InterruptsOff off;
  // Placing each ring at its present start and size empties it without changing how the space is
  // divided.
  b.rx.Place(b.rx.start, b.rx.size);
  b.tx.Place(b.tx.start, b.tx.size);
  b.rx_held = 0;  // MCR was just written with RTS up
  machine::In(b.base);
}

}  // namespace

// The settings are checked before this function writes to the UART, so a refusal comes before the
// register save, the vector change and the DOS hooks. The block has its port addresses by then,
// because everything after the check works through them.
void ComOpen(int port, int rate_code, int parity, int stop_bits, int data_bits, int& status) {
  int slot = kNoSlot;
  status = ValidatePort(port, slot);
  if (status != kOk) return;
  PortBlock& b = Block(slot);
  const bool was_open = b.open;
  TakeAddresses(b, driver.port_table[port - 1]);
  std::uint16_t divisor = 0;
  std::uint8_t line_control = 0;
  status = CheckSettings(rate_code, parity, stop_bits, data_bits, divisor, line_control);
  if (status != kOk) return;
  NoteSettings(b, rate_code, parity, stop_bits, data_bits);
  // Saved once per open, so a second ComOpen does not take our own settings for the board's.
  if (!was_open) SaveRegisters(b);
  b.set_up = true;
  ProgramDivisor(b, divisor, line_control);
  JoinChain(slot, b.irq);
  HookDos();
  machine::Out(b.ier_port, kIerAll);
  machine::Out(b.mcr_port, kMcrOnline);
  machine::SetTicksWanted(true);  // the drain's time limit counts ticks
  Drain(b);
  // UpdateTickDemand passes over blocks that are not open, so this must be set before the call at
  // the end.
  b.open = 1;
  b.ticks_since_line_error = 0;
  b.suspended = 0;
  b.bytes_sent = 0;
  b.break_count = b.framing_count = b.parity_count = b.overrun_count = 0;
  b.pacing_ticks = b.pacing_value = b.pacing_countdown = 0;
  EmptyRings(b);
  // On a first open the line stays quiet until here, so the first interrupt finds empty rings and
  // cleared counters.
  UnmaskIrq(b.irq);
  // Replaces the unconditional tick request made for the drain with what the ports need now.
  UpdateTickDemand();
  status = kOk;
}

// Changes speed and framing on a port that is already open. Rings, counters, modem control and the
// interrupt chain stay as they are, and bad settings return before the block or the UART changes.
void ComReopen(int port, int rate_code, int parity, int stop_bits, int data_bits, int& status) {
  PortBlock* b = nullptr;
  status = OpenPort(port, b);
  if (status != kOk) return;
  std::uint16_t divisor = 0;
  std::uint8_t line_control = 0;
  status = CheckSettings(rate_code, parity, stop_bits, data_bits, divisor, line_control);
  if (status != kOk) return;
  NoteSettings(*b, rate_code, parity, stop_bits, data_bits);
  ProgramDivisor(*b, divisor, line_control);
}

void ComClose(int port, int& status) {
  int slot = kNoSlot;
  status = ValidatePort(port, slot);
  if (status != kOk) return;
  PortBlock& b = Block(slot);
  if (!b.open) {
    status = kNotOpen;
    return;
  }
  machine::InterruptsOff off;
  // A line still serving the other open port stays unmasked, or that port would go deaf.
  bool line_shared = false;
  for (int i = 0; i < driver.chain_length[b.irq]; ++i) {
    const int other = driver.irq_chain[b.irq][i];
    if (other != slot && Block(other).open) line_shared = true;
  }
  if (!line_shared) MaskIrq(b.irq);
  RestoreRegisters(b);
  b.open = 0;
  // The vector goes back only when the last port leaves the line. JoinChain gave both slots the
  // same original vector, so it does not matter which one closes last.
  if (LeaveChain(slot, b.irq)) machine::SetVector(VectorOf(b.irq), driver.saved_vector[slot - 1]);
  UpdateTickDemand();
  status = kOk;
}

// The outputs are written only when status is kOk. The rate comes back as the code that was given,
// so 38400 reads as -384.
void ComGetSettings(int port, int& rate_code, int& parity, int& stop_bits, int& data_bits,
                    int& status) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status != kOk) return;
  rate_code = b->rate_code;
  parity = b->parity;
  stop_bits = b->stop_bits;
  data_bits = b->data_bits;
}

}  // namespace serial
