#include "platform/dos/program.h"

#include <utility>
#include <vector>

#include "platform/machine/cpu.h"

namespace dos {

namespace {

std::string command_tail;

std::vector<EndHook>& EndHooks() {
  static std::vector<EndHook> hooks;
  return hooks;
}

}  // namespace

void SetCommandTail(std::string tail) { command_tail = std::move(tail); }

const std::string& CommandTail() { return command_tail; }

void AddEndHook(EndHook hook) { EndHooks().push_back(hook); }

void RunEndHooks() {
  // Each hook runs once, even when the end is reached again from inside a hook.
  auto hooks = std::move(EndHooks());
  EndHooks().clear();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

[[noreturn]] void EndProgram(int exit_code) {
  // Terminate through the vector, as a DOS program does, so hooked chains see the end.
  machine::Regs regs;
  regs.ax = static_cast<std::uint16_t>(0x4C00 | (exit_code & 0xFF));
  machine::Int(0x21, regs);
  // DOS's own terminate service throws; reaching here means no DOS was installed.
  RunEndHooks();
  throw ProgramEnded{exit_code};
}

}  // namespace dos
