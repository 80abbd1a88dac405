#pragma once

#include <cstdint>
#include <deque>

namespace machine {

// Vector numbers of the BIOS services we model.
inline constexpr std::uint8_t kIntVideo = 0x10;
inline constexpr std::uint8_t kIntSystem = 0x15;
inline constexpr std::uint8_t kIntKeyboard = 0x16;

// The keyboard buffer the BIOS keeps: scan code in the high byte, character in the low byte
// (0 for an extended key). The host's console pushes into it; INT 16h takes from it.
void PushKey(std::uint16_t scan_and_char);
bool KeyWaiting();
// The buffer holds 15 keys; a full one takes no more (the console leaves the rest unread).
bool KeyBufferFull();

// Called by the video BIOS whenever the hardware cursor moves or the screen scrolls, so the
// host can show the screen. Set by the host console; empty by default.
using ScreenHook = void (*)();
void SetScreenHook(ScreenHook hook);

// The hardware cursor as the CRT controller shows it (page 0): 0-based, and whether it is visible.
struct HardwareCursor {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  bool visible = true;
};
HardwareCursor Cursor();

// Installs the BIOS services into the vector table; PowerOn calls it.
void InstallBios();

}  // namespace machine
