/*
 * Moves a UART's settings to and from the block with interrupts disabled, since DLAB in LCR
 * switches two addresses between the divisor and the data and IER registers.
 */
#include "support/serial/saved_registers.h"

#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/uart_registers.h"

namespace serial {

using uart::kLcrDlab;

void SaveRegisters(PortBlock& b) {
  machine::InterruptsOff off;
  b.saved_mcr = machine::In(b.mcr_port);
  b.saved_ier = machine::In(b.ier_port);
  b.saved_lcr = machine::In(b.lcr_port);
  machine::Out(b.lcr_port, b.saved_lcr | kLcrDlab);
  b.saved_dll = machine::In(b.base);
  b.saved_dlm = machine::In(b.ier_port);
  machine::Out(b.lcr_port, b.saved_lcr);
}

void RestoreRegisters(const PortBlock& b) {
  machine::InterruptsOff off;
  machine::Out(b.lcr_port, kLcrDlab);
  machine::Out(b.base, b.saved_dll);
  machine::Out(b.ier_port, b.saved_dlm);
  // DLAB must be off first, or saved_ier would land in DLM.
  machine::Out(b.lcr_port, b.saved_lcr & ~kLcrDlab);
  machine::Out(b.ier_port, b.saved_ier);
  machine::Out(b.mcr_port, b.saved_mcr);
  // A DLAB bit that was found set goes back last, after IER.
  if (b.saved_lcr & kLcrDlab) machine::Out(b.lcr_port, b.saved_lcr);
}

}  // namespace serial
