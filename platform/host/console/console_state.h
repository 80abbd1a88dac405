#pragma once

#include <ncursesw/curses.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/bios.h"

namespace host {

inline constexpr int kConsoleRows = 25;
inline constexpr int kConsoleColumns = 80;

// How the terminal shows the PC's colours.
enum class ColourMode { kNone, kEight, kSixteen };

// The console's one instance. Only the thread that opened it touches the terminal library;
// other threads (the machine thread's interrupt handlers) only raise the pending flags.
struct ConsoleState {
  bool terminal = false;       // a terminal is the console (messages go to it)
  bool curses_active = false;  // the terminal library has the terminal now
  SCREEN* screen = nullptr;
  FILE* input = nullptr;
  FILE* output = nullptr;
  bool own_files = false;  // opened from a device path, closed when the console is replaced
  int input_descriptor = -1;
  int output_descriptor = -1;
  std::thread::id owner;

  bool monochrome = false;
  bool bell = true;
  ColourMode colours = ColourMode::kNone;

  // What the terminal shows now, so a refresh sends only the cells that changed.
  std::array<std::uint16_t, kConsoleRows * kConsoleColumns> shadow{};
  bool shadow_valid = false;
  machine::HardwareCursor shown_cursor{};
  bool cursor_known = false;
  std::chrono::steady_clock::time_point last_render{};
  std::atomic<bool> render_pending{false};

  std::atomic<bool> bell_pending{false};
  std::chrono::steady_clock::time_point last_bell{};

  // Messages written while the terminal library had the screen, shown once it is restored.
  std::vector<std::string> held_messages;
};

ConsoleState& Console();

bool OnConsoleThread();

// Draws the cells and the cursor that changed since the last render, now.
void RenderConsole();
// Busy output is shown at most every ~15 ms; the BIOS's screen hook and the key poll come
// here. Renders when something changed and the gap has passed (or at once when due is false).
void RenderPendingConsole(bool only_when_due);
// Marks the screen changed and renders it if the gap has passed.
void NoteScreenChange();
// The terminal's contents are unknown (resized, cleared): the next render draws every cell.
void InvalidateConsole();
// The speaker's sink: one terminal bell, however many tones arrive together.
void SoundConsoleBell(std::uint16_t divisor);
// Sets up the colour pairs for the terminal just opened.
void SetUpConsoleColours();

}  // namespace host
