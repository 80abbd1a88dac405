/*
 * Holds the table of port addresses and IRQs and lends the driver's few slots to ports on demand.
 * Calls reach InitialiseDriver first, directly or through ValidatePort, so the table is filled
 * before it is read. ValidatePort binds a port to a slot after probing its UART, MappedPort turns
 * that slot into its block, and OpenPort also requires the block to be open. ComReleasePort gives
 * the slot back once the port is closed.
 */
#include "support/serial/port_table.h"

#include "platform/dos/program.h"
#include "platform/machine/bios.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/machine/uart_registers.h"
#include "support/serial/dos_hooks.h"
#include "support/serial/serial_driver.h"

namespace serial {

namespace {

// Indexed by port number minus one. Ports 5 to 8 repeat the first four bases on IRQ 4, and 9 to 16
// repeat port 1.
constexpr PortEntry kDefaultPorts[kPortCount] = {
    {0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}, {0x3F8, 4}, {0x2F8, 4}, {0x3E8, 4}, {0x2E8, 4},
    {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4}};

// Ports 3-8 on a PS/2; every port but the first on IRQ 3.
constexpr std::uint16_t kPs2Bases[6] = {0x3220, 0x3228, 0x4220, 0x4228, 0x5220, 0x5228};

void LoadPs2Table() {
  for (int i = 0; i < 6; ++i) driver.port_table[2 + i].base = kPs2Bases[i];
  for (int port = 2; port <= kPortCount; ++port) driver.port_table[port - 1].irq = 3;
}

// BIOS system configuration (INT 15h C0h): model byte at offset 2, sub-model at offset 3.
bool IsPs2() {
  machine::Regs r;
  r.ax = 0xC000;
  machine::Int(machine::kIntSystem, r);
  // Carry or a nonzero AH means the call is not supported, and ES:BX then points to no table.
  if (r.carry || r.ah() != 0) return false;
  const std::uint8_t model = machine::Peek(r.es, static_cast<std::uint16_t>(r.bx + 2));
  const std::uint8_t sub_model = machine::Peek(r.es, static_cast<std::uint16_t>(r.bx + 3));
  return model == 0xFA || model == 0xF8 ||
         (model == 0xFC && (sub_model == 4 || sub_model == 5 || sub_model == 9));
}

}  // namespace

void InitialiseDriver() {
  if (driver.initialised) return;
  driver.initialised = true;
  machine::RegisterReset(ResetSerialDriver);
  std::copy(std::begin(kDefaultPorts), std::end(kDefaultPorts), driver.port_table.begin());
  dos::AddEndHook(CleanUp);
  if (IsPs2()) LoadPs2Table();
  // The BIOS bases go in last and win over both tables. A zero word leaves the table's base, and
  // the IRQ stays as it was.
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t base = machine::PeekWord(
        machine::kBiosSegment, static_cast<std::uint16_t>(machine::kBdaComBase + 2 * i));
    if (base != 0) driver.port_table[i].base = base;
  }
  ResetBlock(blocks[0]);
  ResetBlock(blocks[1]);
}

int ValidatePort(int port, int& slot) {
  InitialiseDriver();
  if (port < 1 || port > kPortCount) return kBadPort;
  slot = driver.port_slot[port - 1];
  if (slot != kNoSlot) return kOk;
  int free = kNoSlot;
  for (int s = 1; s <= kSlotCount && free == kNoSlot; ++s)
    if (!driver.slot_in_use[s - 1]) free = s;
  if (free == kNoSlot) return kNoFreeSlot;
  // An 8250 never sets LSR bit 7; a bus with nothing on it reads FFh.
  const std::uint16_t base = driver.port_table[port - 1].base;
  if (machine::In(static_cast<std::uint16_t>(base + uart::kLsr)) & uart::kLsrNoUart) return kNoUart;
  // Claimed only after the probe, so a failed call leaves the slot free. With both slots free,
  // port 3 gets slot 1: slot_in_use[0] is set and port_slot[2] holds 1.
  driver.slot_in_use[free - 1] = true;
  driver.port_slot[port - 1] = free;
  slot = free;
  return kOk;
}

int MappedPort(int port, PortBlock*& block) {
  int slot = kNoSlot;
  const int status = ValidatePort(port, slot);
  if (status == kOk) block = &Block(slot);
  return status;
}

// A closed port can still be given a slot here, and block is set even when the result is kNotOpen.
int OpenPort(int port, PortBlock*& block) {
  const int status = MappedPort(port, block);
  if (status != kOk) return status;
  return block->open ? kOk : kNotOpen;
}

void ComSetPortConfig(int port, int base_address, int irq, int& status) {
  InitialiseDriver();
  if (port < 1 || port > kPortCount) {
    status = kBadPort;
    return;
  }
  if (irq < 0 || irq >= kIrqCount) {
    status = kBadIrq;
    return;
  }
  driver.port_table[port - 1] = {static_cast<std::uint16_t>(base_address),
                                 static_cast<std::uint8_t>(irq)};
  status = kOk;
}

void ComGetPortConfig(int port, int& base_address, int& irq, int& status) {
  InitialiseDriver();
  if (port < 1 || port > kPortCount) {
    status = kBadPort;
    return;
  }
  base_address = driver.port_table[port - 1].base;
  irq = driver.port_table[port - 1].irq;
  status = kOk;
}

// Replaces bases set earlier for ports 3 to 8 and IRQs set for ports 2 to 16.
void ComUsePs2Ports() {
  InitialiseDriver();
  LoadPs2Table();
}

void ComReleasePort(int port, int& status) {
  InitialiseDriver();
  if (port < 1 || port > kPortCount) {
    status = kBadPort;
    return;
  }
  const int slot = driver.port_slot[port - 1];
  if (slot != kNoSlot) {
    if (Block(slot).open) {
      status = kStillOpen;
      return;
    }
    driver.port_slot[port - 1] = kNoSlot;
    // From here on ComTick passes over the slot, and ValidatePort may give it to another port.
    driver.slot_in_use[slot - 1] = false;
    // Its line's vector went back at close; the next port in this slot saves its own.
    driver.vector_saved[slot - 1] = false;
    ResetBlock(Block(slot));
  }
  status = kOk;
}

}  // namespace serial
