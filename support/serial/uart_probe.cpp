#include "platform/machine/bios_data_area.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/memory.h"
#include "platform/machine/pic.h"
#include "platform/machine/timer_tick.h"
#include "platform/machine/uart_registers.h"
#include "support/serial/driver_state.h"
#include "support/serial/port_service.h"
#include "support/serial/port_table.h"
#include "support/serial/serial_driver.h"

// Questions about the hardware itself: a 16550's FIFO, which standard ports answer, where a
// serial mouse sits.
namespace serial {

namespace {

using namespace uart;

bool Answers(std::uint16_t base) {
  return !(machine::In(static_cast<std::uint16_t>(base + kLsr)) & kLsrNoUart);
}

// A serial mouse answers "M" when DTR and RTS power it up, at 1200 bits 7N1.
bool MouseAt(std::uint16_t base) {
  const std::uint16_t lcr = static_cast<std::uint16_t>(base + kLcr);
  const std::uint16_t mcr = static_cast<std::uint16_t>(base + kMcr);
  machine::Out(lcr, kLcrDlab);
  machine::Out(base, kBaseRate / 1200);
  machine::Out(static_cast<std::uint16_t>(base + kDlm), 0);
  machine::Out(lcr, kLcr7DataBits);
  machine::In(base);
  machine::Out(mcr, kMcrDtr | kMcrRts);
  // Give it two ticks; the bound on reads keeps a stopped clock from hanging us. It is set high
  // enough for a busy host, where the machine thread may wait a while for a processor.
  machine::SetTicksWanted(true);
  const std::uint32_t start = machine::BiosTickCount();
  for (int reads = 0; reads < 5000000 && machine::BiosTickCount() - start < 2; ++reads) {
    if (machine::In(static_cast<std::uint16_t>(base + kLsr)) & kLsrDataReady)
      return machine::In(base) == 'M';
  }
  return false;
}

// Which controller input goes up when the UART is made to interrupt: -1 if none.
int IrqOf(std::uint16_t base) {
  machine::InterruptsOff off;
  const std::uint16_t ier = static_cast<std::uint16_t>(base + kIer);
  const std::uint16_t mcr = static_cast<std::uint16_t>(base + kMcr);
  machine::Out(machine::kPicMasterCommand, machine::kPicReadIrr);
  machine::Out(machine::kPicSlaveCommand, machine::kPicReadIrr);
  const int before =
      machine::In(machine::kPicMasterCommand) | (machine::In(machine::kPicSlaveCommand) << 8);
  machine::Out(mcr, machine::In(mcr) | kMcrOut2);
  machine::Out(ier, kIerTxEmpty);
  const int after =
      machine::In(machine::kPicMasterCommand) | (machine::In(machine::kPicSlaveCommand) << 8);
  machine::Out(ier, 0);
  machine::In(static_cast<std::uint16_t>(base + kIir));
  const int risen = after & ~before & ~(1 << machine::kCascadeIrq);
  for (int irq = 0; irq < kIrqCount; ++irq)
    if (risen & (1 << irq)) return irq;
  return -1;
}

}  // namespace

void ComProbeFifo(int port, int& has_fifo, int& status) {
  PortBlock* b = nullptr;
  has_fifo = 0;
  status = MappedPort(port, b);
  if (status != kOk) return;
  const std::uint16_t base = driver.port_table[port - 1].base;
  const std::uint16_t iir = static_cast<std::uint16_t>(base + kIir);
  machine::InterruptsOff off;
  if ((machine::In(iir) & kIirFifoBits) == kIirFifoBits) {
    has_fifo = 1;  // already on: leave it as found
    return;
  }
  machine::Out(iir, kFcrEnable | kFcrTrigger14);
  has_fifo = (machine::In(iir) & kIirFifoBits) == kIirFifoBits;
  machine::Out(iir, 0);
}

void ComDetectPorts(int answers[4], int& mouse_irq) {
  mouse_irq = -1;
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t base = machine::kComBases[i];
    answers[i] = Answers(base) ? 1 : 0;
    if (!answers[i] || mouse_irq >= 0) continue;
    const std::uint16_t lcr = static_cast<std::uint16_t>(base + kLcr);
    const std::uint8_t saved_lcr = machine::In(lcr);
    machine::Out(lcr, saved_lcr | kLcrDlab);
    const std::uint8_t saved_dll = machine::In(base);
    const std::uint8_t saved_dlm = machine::In(static_cast<std::uint16_t>(base + kDlm));
    machine::Out(lcr, saved_lcr & ~kLcrDlab);
    const std::uint8_t saved_ier = machine::In(static_cast<std::uint16_t>(base + kIer));
    const std::uint8_t saved_mcr = machine::In(static_cast<std::uint16_t>(base + kMcr));
    machine::Out(static_cast<std::uint16_t>(base + kIer), 0);
    machine::Out(static_cast<std::uint16_t>(base + kMcr), 0);
    if (MouseAt(base)) mouse_irq = IrqOf(base);
    UpdateTickDemand();
    machine::Out(lcr, kLcrDlab);
    machine::Out(base, saved_dll);
    machine::Out(static_cast<std::uint16_t>(base + kDlm), saved_dlm);
    machine::Out(lcr, saved_lcr & ~kLcrDlab);
    machine::Out(static_cast<std::uint16_t>(base + kIer), saved_ier);
    machine::Out(static_cast<std::uint16_t>(base + kMcr), saved_mcr);
    machine::Out(lcr, saved_lcr);
  }
}

}  // namespace serial
