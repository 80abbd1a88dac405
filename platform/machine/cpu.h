#pragma once

#include <cstdint>

namespace machine {

// The register file as an interrupt service sees it.
struct Regs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
  bool carry = false;
  bool zero = false;

  std::uint8_t al() const { return ax & 0xFF; }
  std::uint8_t ah() const { return ax >> 8; }
  std::uint8_t bl() const { return bx & 0xFF; }
  std::uint8_t bh() const { return bx >> 8; }
  std::uint8_t cl() const { return cx & 0xFF; }
  std::uint8_t ch() const { return cx >> 8; }
  std::uint8_t dl() const { return dx & 0xFF; }
  std::uint8_t dh() const { return dx >> 8; }
  void set_al(std::uint8_t v) { ax = (ax & 0xFF00) | v; }
  void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_bl(std::uint8_t v) { bx = (bx & 0xFF00) | v; }
  void set_bh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_cl(std::uint8_t v) { cx = (cx & 0xFF00) | v; }
  void set_ch(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_dl(std::uint8_t v) { dx = (dx & 0xFF00) | v; }
  void set_dh(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0x00FF) | (v << 8)); }
};

// A far address, as stored in the vector table (offset first, then segment).
struct FarPtr {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(FarPtr, FarPtr) = default;
};

// Our interrupt services are C++ functions; each one gets a far address of its own so that
// vectors can be saved, replaced, compared and restored exactly as DOS code does it.
using Handler = void (*)(Regs&);

FarPtr RegisterHandler(Handler handler);

FarPtr GetVector(std::uint8_t number);
void SetVector(std::uint8_t number, FarPtr target);

// INT n: calls whatever the vector points at. A vector that points at no handler acts as a bare
// IRET.
void Int(std::uint8_t number, Regs& regs);
// Calls a saved far address as the previous handler of a chain.
void CallFar(FarPtr target, Regs& regs);

// The interrupt flag. CLI takes the lock that the machine thread holds while it runs an
// interrupt service, STI releases it. Nested CLI on one thread is allowed, and costs only a
// count: every device access takes the flag, and inside a service it is already held.
namespace cpu_detail {
extern thread_local constinit int cli_depth;  // this thread's CLIs not yet undone
// Set, with the flag held, when a device's interrupt output changed and the PICs have not been
// told yet: the outermost STI tells them before interrupts can be taken again.
extern constinit bool irq_lines_stale;
void TakeInterruptLock();
void ReleaseInterruptLock();
void PassOnIrqLines();
}  // namespace cpu_detail

inline void Cli() {
  if (cpu_detail::cli_depth++ == 0) cpu_detail::TakeInterruptLock();
}
inline void Sti() {
  if (cpu_detail::cli_depth == 0) return;
  if (cpu_detail::cli_depth == 1 && cpu_detail::irq_lines_stale) cpu_detail::PassOnIrqLines();
  if (--cpu_detail::cli_depth == 0) cpu_detail::ReleaseInterruptLock();
}
inline bool InterruptsDisabled() { return cpu_detail::cli_depth > 0; }

// The CPU taking a hardware interrupt: the handler of `number` runs with interrupts disabled
// (the lock held), and afterwards the flag is as it was before, as IRET restores it, whatever
// CLI/STI the handler left unbalanced.
void RunInterrupt(std::uint8_t number);

// CLI for a scope.
class InterruptsOff {
 public:
  InterruptsOff() { Cli(); }
  ~InterruptsOff() { Sti(); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;
};

}  // namespace machine
