#include <optional>

#include "platform/host/base/cp437.h"
#include "platform/host/console/console.h"
#include "platform/host/console/console_keys.h"
#include "platform/host/console/console_state.h"
#include "platform/machine/bios.h"

namespace host {

namespace {

constexpr wint_t kEscape = 27;

struct TerminalKey {
  bool function = false;  // a KEY_ code of the terminal library, else a character
  wint_t code = 0;
};

std::optional<TerminalKey> ReadKey() {
  wint_t code = 0;
  const int result = wget_wch(stdscr, &code);
  if (result == ERR) return std::nullopt;
  return TerminalKey{result == KEY_CODE_YES, code};
}

void PushCharacter(wint_t character) {
  if (character < 128) {
    machine::PushKey(PcKeyOfCharacter(static_cast<std::uint8_t>(character)));
  } else if (const auto byte = UnicodeToCp437(static_cast<char32_t>(character))) {
    machine::PushKey(PcKeyOfCharacter(*byte));
  }
}

void Unread(const TerminalKey& key) {
  if (key.function)
    ungetch(static_cast<int>(key.code));
  else
    unget_wch(static_cast<wchar_t>(key.code));
}

}  // namespace

void PollConsoleKeys() {
  ConsoleState& c = Console();
  if (!c.curses_active || !OnConsoleThread()) return;
  RenderPendingConsole(true);
  // Keys the BIOS buffer cannot take yet stay in the terminal's input for the next poll, so a
  // burst of typing (or a paste) loses nothing.
  std::optional<TerminalKey> key = machine::KeyBufferFull() ? std::nullopt : ReadKey();
  while (key) {
    std::optional<TerminalKey> next;
    if (key->function) {
      if (key->code == KEY_RESIZE) {
        InvalidateConsole();
        RenderConsole();
      } else if (const auto pc = PcKeyOfTerminalKey(static_cast<int>(key->code))) {
        machine::PushKey(*pc);
      }
    } else if (key->code == kEscape) {
      // The library hands over an ESC once no known sequence follows within the escape
      // delay; a character right behind it is Alt held with that character.
      next = ReadKey();
      const auto alt =
          next && !next->function ? PcAltKey(static_cast<char32_t>(next->code)) : std::nullopt;
      if (alt) {
        machine::PushKey(*alt);
        next.reset();
      } else {
        PushCharacter(kEscape);
      }
    } else {
      PushCharacter(key->code);
    }
    if (machine::KeyBufferFull()) {
      if (next) Unread(*next);
      return;
    }
    key = next ? next : ReadKey();
  }
}

}  // namespace host
