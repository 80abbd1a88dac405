/*
 * Defines the one driver state and the two port blocks that the serial code shares, and returns
 * them to their load-time values. The reset writes memory and withdraws the tick request, but
 * restores no UART register or interrupt vector; that is the work of CleanUp, which needs the
 * saved values this reset wipes.
 */
#include "support/serial/driver_state.h"

#include "platform/machine/timer_tick.h"
#include "support/serial/serial_driver.h"

namespace serial {

DriverState driver;
std::array<PortBlock, kSlotCount> blocks;

void ResetBlock(PortBlock& b) {
  b.irq = 0;
  b.base = 0;
  b.ier_port = b.iir_port = b.lcr_port = b.mcr_port = b.lsr_port = b.msr_port = 0;
  b.rate_code = 0;
  b.parity = b.data_bits = b.stop_bits = 0;
  b.saved_dll = b.saved_dlm = b.saved_ier = b.saved_lcr = b.saved_mcr = 0;
  b.set_up = false;
  b.open = b.suspended = b.cts_flow = b.tx_hold = b.xon_xoff = b.stopped = b.rx_held = 0;
  b.xon_char = kXon;
  b.xoff_char = kXoff;
  b.xoff_timer = 0;
  b.xoff_timeout = kXoffTimeout;
  b.pacing_ticks = b.pacing_value = b.pacing_countdown = 0;
  b.restart_countdown = b.ticks_since_service = b.ticks_since_line_error = 0;
  b.open_drain_ticks = 0;
  b.bytes_sent = 0;
  b.last_lsr = b.last_msr = 0;
  b.break_count = b.framing_count = b.parity_count = b.overrun_count = 0;
  // Both rings share one space: receiving takes offsets 0 to 8191 and sending 8192 to 16383.
  b.rx.Place(0, kRingSize);
  b.tx.Place(kRingSize, kRingSize);
  b.tick_hook = nullptr;
  b.background_hooks[0] = b.background_hooks[1] = nullptr;
}

void ResetSerialDriver() {
  driver.initialised = false;
  driver.port_table = {};
  driver.port_slot.fill(kNoSlot);
  driver.slot_in_use = {};
  driver.irq_chain = {};
  driver.chain_length = {};
  driver.saved_vector = {};
  driver.vector_saved = {};
  driver.saved_vector_irq = {};
  driver.dos_hooked = false;
  driver.saved_tick = driver.saved_terminate = driver.saved_dos = driver.saved_idle = {};
  driver.busy_flag = {};
  driver.has_busy_flag = false;
  driver.child_programs = 0;
  driver.cleanup_begun = false;
  driver.service_running = 0;
  driver.tick_or_idle_active = false;
  // Atomics cannot be copied, so this array is cleared one element at a time instead of being
  // assigned an empty one.
  for (auto& s : driver.slot_servicing) s = false;
  for (auto& b : blocks) ResetBlock(b);
  machine::SetTicksWanted(false);
}

}  // namespace serial
