#include "support/serial/irq_lines.h"

#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/pic.h"

namespace serial {

// IRQ 4 gives 0Ch, IRQ 8 gives 70h.
std::uint8_t VectorOf(int irq) { return static_cast<std::uint8_t>(irq < 8 ? 8 + irq : 0x68 + irq); }

namespace {

std::uint16_t MaskPort(int irq) {
  return irq < 8 ? machine::kPicMasterData : machine::kPicSlaveData;
}

std::uint8_t MaskBit(int irq) { return static_cast<std::uint8_t>(1u << (irq & 7)); }

}  // namespace

void UnmaskIrq(int irq) {
  // Keeps an interrupt handler from changing the mask between the read and the write.
  machine::InterruptsOff off;
  machine::Out(MaskPort(irq), machine::In(MaskPort(irq)) & ~MaskBit(irq));
  if (irq >= 8)
    machine::Out(machine::kPicMasterData,
                 machine::In(machine::kPicMasterData) & ~MaskBit(machine::kCascadeIrq));
}

void MaskIrq(int irq) {
  machine::InterruptsOff off;
  machine::Out(MaskPort(irq), machine::In(MaskPort(irq)) | MaskBit(irq));
}

void EndOfInterrupt(int irq) {
  // A line from 8 up is in service on both controllers, so each needs the command.
  if (irq >= 8) machine::Out(machine::kPicSlaveCommand, machine::kPicEoi);
  machine::Out(machine::kPicMasterCommand, machine::kPicEoi);
}

}  // namespace serial
