#include "platform/machine/cpu.h"

#include <mutex>
#include <vector>

#include "platform/machine/memory.h"
#include "platform/machine/uart.h"

namespace machine {

namespace {

// Our handlers live in a segment of their own, one byte of offset apart, like stubs in a ROM.
constexpr std::uint16_t kHandlerSegment = 0xF100;

std::vector<Handler>& Handlers() {
  static std::vector<Handler> handlers;
  return handlers;
}

std::mutex interrupt_lock;

}  // namespace

FarPtr RegisterHandler(Handler handler) {
  auto& handlers = Handlers();
  for (std::size_t i = 0; i < handlers.size(); ++i)
    if (handlers[i] == handler) return {kHandlerSegment, static_cast<std::uint16_t>(i + 1)};
  handlers.push_back(handler);
  return {kHandlerSegment, static_cast<std::uint16_t>(handlers.size())};
}

FarPtr GetVector(std::uint8_t number) {
  const auto at = static_cast<std::uint16_t>(number * 4);
  return {PeekWord(0, static_cast<std::uint16_t>(at + 2)), PeekWord(0, at)};
}

void SetVector(std::uint8_t number, FarPtr target) {
  // An interrupt taken between the two words would jump through half an old vector: the
  // machine thread reads vectors under the flag, so they are written under it.
  InterruptsOff off;
  const auto at = static_cast<std::uint16_t>(number * 4);
  PokeWord(0, at, target.offset);
  PokeWord(0, static_cast<std::uint16_t>(at + 2), target.segment);
}

void CallFar(FarPtr target, Regs& regs) {
  if (target.segment != kHandlerSegment) return;  // nothing of ours lives there: a bare IRET
  const auto& handlers = Handlers();
  if (target.offset == 0 || target.offset > handlers.size()) return;
  handlers[target.offset - 1](regs);
}

void Int(std::uint8_t number, Regs& regs) { CallFar(GetVector(number), regs); }

namespace cpu_detail {

thread_local constinit int cli_depth = 0;
constinit bool irq_lines_stale = false;

void PassOnIrqLines() { SyncIrqLines(); }

void TakeInterruptLock() { interrupt_lock.lock(); }
void ReleaseInterruptLock() { interrupt_lock.unlock(); }

}  // namespace cpu_detail

void RunInterrupt(std::uint8_t number) {
  const int& cli_depth = cpu_detail::cli_depth;
  const int depth_before = cli_depth;
  Cli();
  Regs regs;
  Int(number, regs);
  while (cli_depth > depth_before) Sti();
  while (cli_depth < depth_before) Cli();
}

}  // namespace machine
