#include "platform/dos/keyboard.h"

#include "platform/dos/hang_up.h"
#include "platform/host/console/console.h"
#include "platform/machine/bios.h"
#include "platform/machine/cpu.h"

namespace dos {

std::string InKey() {
  host::PollConsoleKeys();
  CheckHangUp();
  machine::Regs regs;
  regs.set_ah(0x01);
  machine::Int(machine::kIntKeyboard, regs);
  if (regs.zero) return {};
  regs = {};
  regs.set_ah(0x00);
  machine::Int(machine::kIntKeyboard, regs);
  const char ch = static_cast<char>(regs.al());
  // An extended key has character 0, or E0h with a scan code (the enhanced keyboard's own
  // cursor keys); E0h typed as a character comes with scan code 0.
  if (regs.al() == 0x00 || (regs.al() == 0xE0 && regs.ah() != 0))
    return std::string{'\0', static_cast<char>(regs.ah())};
  return std::string(1, ch);
}

}  // namespace dos
