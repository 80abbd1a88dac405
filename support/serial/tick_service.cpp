#include "support/serial/tick_service.h"

#include "platform/machine/io_bus.h"
#include "platform/machine/pic.h"
#include "support/serial/driver_state.h"
#include "support/serial/port_service.h"
#include "support/serial/port_table.h"

namespace serial {

namespace {

// These count time since an event; they stop at the top rather than wrap back to "just now".
void Raise(std::uint16_t& ticks) {
  if (ticks != 0xFFFF) ++ticks;
}

void TickSlot(int slot) {
  machine::InterruptsOff off;  // the main side changes these fields too
  PortBlock& b = Block(slot);
  Raise(b.xoff_timer);
  Raise(b.ticks_since_service);
  Raise(b.ticks_since_line_error);
  Raise(b.open_drain_ticks);
  if (b.tick_hook) b.tick_hook(slot);
  if (b.xon_xoff && b.xoff_timer >= b.xoff_timeout) {
    b.xoff_timer = 0;
    b.stopped = 0;
  }
  // A port handed back by ComClose is the board's again: we no longer touch its UART.
  if (!b.open) return;
  if (b.pacing_countdown) {
    if (--b.pacing_countdown == 0) ServiceSlot(slot);
  } else if (b.restart_countdown) {
    if (--b.restart_countdown == 0) ServiceSlot(slot);
  } else if (b.ticks_since_service >= 2) {
    ServiceSlot(slot);  // the watchdog against a lost interrupt
  }
}

}  // namespace

void ComTick(machine::Regs& regs) {
  if (driver.service_running > 0 || driver.tick_or_idle_active) {
    machine::CallFar(driver.saved_tick, regs);
    return;
  }
  driver.tick_or_idle_active = true;
  machine::Out(machine::kPicMasterCommand, machine::kPicEoi);
  machine::Sti();
  machine::CallFar(driver.saved_tick, regs);
  for (int slot = 1; slot <= kSlotCount; ++slot)
    if (driver.slot_in_use[slot - 1]) TickSlot(slot);
  UpdateTickDemand();
  driver.tick_or_idle_active = false;
}

}  // namespace serial
