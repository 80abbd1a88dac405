#pragma once

#include <cstdint>
#include <optional>

namespace host {

// PC keys as the BIOS keyboard buffer holds them: scan code in the high byte, character in the
// low byte (0 for an extended key).

// A character typed on the terminal, as code page 437 (control characters included): its key
// on a US PC keyboard. DEL and ^H are both Backspace; the upper half has no key of its own and
// arrives with scan code 0, as from the keypad's Alt-number entry.
std::uint16_t PcKeyOfCharacter(std::uint8_t character);

// The key for Alt held with this character (the terminal sends ESC before it); nothing for a
// character that has no Alt combination on a PC.
std::optional<std::uint16_t> PcAltKey(char32_t character);

// A function or cursor key as the terminal library decodes it (its KEY_ codes); nothing for a
// key the PC keyboard does not have.
std::optional<std::uint16_t> PcKeyOfTerminalKey(int code);

}  // namespace host
