/*
 * Places the driver in the path of the DOS calls that end a program, run a child or report idle
 * time, so the serial hardware is handed back when the program ends. HookDos saves the old vectors
 * and installs the handlers, which pass calls on to the saved ones. A count of running children
 * tells a child's end from the program's own, and only the latter leads to CleanUp, which undoes
 * the hooks and forgets the ports.
 */
#include "support/serial/dos_hooks.h"

#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/memory.h"
#include "platform/machine/timer_tick.h"
#include "platform/machine/uart_registers.h"
#include "support/serial/driver_state.h"
#include "support/serial/irq_lines.h"
#include "support/serial/port_table.h"
#include "support/serial/saved_registers.h"
#include "support/serial/tick_service.h"

namespace serial {

namespace {

constexpr std::uint8_t kIntTerminate = 0x20;
constexpr std::uint8_t kIntDos = 0x21;
constexpr std::uint8_t kIntIdle = 0x28;

// A nonzero byte at the flag means DOS is inside a call. Without a known flag address the answer
// is not busy.
bool DosBusy() {
  return driver.has_busy_flag && machine::Peek(driver.busy_flag.segment, driver.busy_flag.offset);
}

// A terminate belongs to a child program while one runs; otherwise it is our own end.
void Terminating() {
  if (driver.child_programs > 0)
    --driver.child_programs;
  else
    CleanUp();
}

void DosFunctionHook(machine::Regs& r) {
  const machine::FarPtr dos = driver.saved_dos;
  if (r.ax == 0x4B00) {
    // When EXEC returns the child has ended, whether or not its terminate came past us.
    const int before = driver.child_programs++;
    machine::CallFar(dos, r);
    // From 0 on entry the count is 1 while the child runs. A terminate seen by the hooks lowers it
    // to 0 and one that went elsewhere leaves it at 1; restoring the old value gives 0 either way.
    driver.child_programs = before;
    return;
  }
  // Functions 00h and 4Ch end a program and DOS does not return from them, so the clean-up has to
  // come before the call is passed on.
  if (r.ah() == 0x00 || r.ah() == 0x4C) {
    Terminating();
  } else if (r.ax == 0x251C && driver.child_programs == 0 && !driver.cleanup_begun) {
    return;  // answered as done: nothing else may unhook the tick service
  }
  machine::CallFar(dos, r);
}

void TerminateHook(machine::Regs& r) {
  const machine::FarPtr terminate = driver.saved_terminate;
  Terminating();
  machine::CallFar(terminate, r);
}

void IdleHook(machine::Regs& r) {
  // The exchange tests and claims the flag in one step, so an idle call that arrives while the
  // hooks run skips them and goes straight to the saved handler.
  if (!DosBusy() && !driver.tick_or_idle_active.exchange(true)) {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      if (!driver.slot_in_use[slot - 1]) continue;
      for (PortHook hook : Block(slot).background_hooks)
        if (hook) hook(slot);
    }
    driver.tick_or_idle_active = false;
  }
  machine::CallFar(driver.saved_idle, r);
}

}  // namespace

void HookDos() {
  if (driver.dos_hooked) return;
  driver.dos_hooked = true;
  driver.saved_tick = machine::GetVector(machine::kIntUserTick);
  driver.saved_terminate = machine::GetVector(kIntTerminate);
  driver.saved_dos = machine::GetVector(kIntDos);
  driver.saved_idle = machine::GetVector(kIntIdle);
  machine::Regs r;
  r.ax = 0x3400;
  // FFFF:FFFF is a marker: if it comes back unchanged, function 34h gave no address and the flag
  // must not be read.
  r.es = 0xFFFF;
  r.bx = 0xFFFF;
  machine::Int(kIntDos, r);
  driver.has_busy_flag = !(r.es == 0xFFFF && r.bx == 0xFFFF);
  driver.busy_flag = {r.es, r.bx};
  machine::SetVector(machine::kIntUserTick, machine::RegisterHandler(ComTick));
  machine::SetVector(kIntTerminate, machine::RegisterHandler(TerminateHook));
  machine::SetVector(kIntDos, machine::RegisterHandler(DosFunctionHook));
  machine::SetVector(kIntIdle, machine::RegisterHandler(IdleHook));
}

// Keeps UART registers restored and the IRQ vectors before the DOS vectors, so no interrupt
// finds a vector pointing at a driver that has let go.
void CleanUp() {
  // From here on DosFunctionHook lets a change of vector 1Ch through to DOS.
  driver.cleanup_begun = true;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    // Goes by the saved vector, not by open, so a port closed earlier is covered too. Clearing the
    // mark below makes a second run skip the slot.
    if (!driver.vector_saved[slot - 1]) continue;
    PortBlock& b = Block(slot);
    if (b.set_up) RestoreRegisters(b);
    b.open = 0;
    MaskIrq(driver.saved_vector_irq[slot - 1]);
    machine::SetVector(VectorOf(driver.saved_vector_irq[slot - 1]), driver.saved_vector[slot - 1]);
    driver.vector_saved[slot - 1] = false;
  }
  if (driver.dos_hooked) {
    machine::SetVector(machine::kIntUserTick, driver.saved_tick);
    machine::SetVector(kIntTerminate, driver.saved_terminate);
    machine::SetVector(kIntIdle, driver.saved_idle);
    machine::SetVector(kIntDos, driver.saved_dos);
    driver.dos_hooked = false;
  }
  driver.port_slot.fill(kNoSlot);
  driver.slot_in_use = {};
  driver.irq_chain = {};
  driver.chain_length = {};
  for (PortBlock& b : blocks) {
    b.open = 0;
    // With set_up false, a late service call returns before it touches any register.
    b.set_up = false;
    b.base = 0;
    b.irq = 0;
  }
  machine::SetTicksWanted(false);
}

}  // namespace serial
