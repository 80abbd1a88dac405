/*
 * Copies the PC's 80 by 25 text screen from the machine's video memory to the terminal through
 * ncurses, translating code page 437 characters and attribute bytes, and turns speaker tones into
 * terminal bells. Other threads only raise the atomic pending flags in ConsoleState; drawing and
 * ringing happen on the console thread while curses is active. A render compares each cell with a
 * shadow copy and sends the differences, then places the cursor. SetUpConsoleColours has to run
 * before drawing, because the pair numbers used for cells are the ones it defines.
 */
#include <algorithm>

#include "platform/host/base/cp437.h"
#include "platform/host/console/console_state.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/machine/text_colours.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// The terminal library numbers its colours in the ANSI order (red first).
static_assert(COLOR_BLUE == machine::AnsiColourOf(machine::kBlue) &&
              COLOR_RED == machine::AnsiColourOf(machine::kRed) &&
              COLOR_CYAN == machine::AnsiColourOf(machine::kCyan) &&
              COLOR_YELLOW == machine::AnsiColourOf(machine::kBrown));
constexpr short TerminalColour(int pc_colour) {
  return static_cast<short>(machine::AnsiColourOf(pc_colour));
}

constexpr auto kRenderGap = std::chrono::milliseconds(15);
constexpr auto kBellGap = std::chrono::milliseconds(150);

struct Look {
  attr_t attributes = A_NORMAL;
  short pair = 0;
  bool blank = false;  // the adapter shows nothing of the character
};

// The MDA knows no colours: 70h is reverse, a foreground of 1 is underlined, bit 3 is bright,
// and black on black shows nothing.
Look MonochromeLook(std::uint8_t a) {
  Look look;
  if (a & 0x80) look.attributes |= A_BLINK;
  if ((a & 0x77) == 0x70) {
    look.attributes |= A_REVERSE;
  } else if ((a & 0x77) == 0x00) {
    look.blank = true;
  } else {
    // The 77h mask leaves out blink and bright, so 09h lands here as 01h and comes out underlined
    // and bold.
    if ((a & 0x07) == 0x01) look.attributes |= A_UNDERLINE;
    if (a & 0x08) look.attributes |= A_BOLD;
  }
  return look;
}

Look ColourLook(std::uint8_t a, ColourMode mode) {
  const int foreground = a & 0x0F;
  const int background = (a >> 4) & 0x07;
  Look look;
  if (a & 0x80) look.attributes |= A_BLINK;
  switch (mode) {
    case ColourMode::kSixteen:
      // Attribute 1Eh (14 on 1) gives 1 + 16 + 14 = pair 31. The 1 keeps clear of the fixed pair
      // 0, and SetUpConsoleColours must number its pairs the same way.
      look.pair = static_cast<short>(1 + background * 16 + foreground);
      break;
    case ColourMode::kEight:
      // Pair 0 is fixed as white on black, which is PC light grey on black: the XOR puts it there.
      look.pair = static_cast<short>(background * 8 + ((foreground & 7) ^ 7));
      // Eight colours have no bright half, so bold stands in for bit 3: 1Eh becomes pair 8 + (6 ^
      // 7) = 9 in bold.
      if (foreground & 8) look.attributes |= A_BOLD;
      break;
    case ColourMode::kNone:
      if (background != 0) look.attributes |= A_REVERSE;
      if (foreground & 8) look.attributes |= A_BOLD;
      break;
  }
  return look;
}

void DrawCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  const ConsoleState& c = Console();
  const Look look = c.monochrome ? MonochromeLook(attribute) : ColourLook(attribute, c.colours);
  const wchar_t text[2] = {static_cast<wchar_t>(look.blank ? U' ' : Cp437ToUnicode(character)), 0};
  cchar_t cell;
  setcchar(&cell, text, look.attributes, look.pair, nullptr);
  // The bottom right cell cannot move the cursor on; the library still shows it.
  mvwadd_wch(stdscr, row, column, &cell);
}

void RingBellIfDue() {
  ConsoleState& c = Console();
  // Taking and clearing the flag in one step keeps a tone raised by another thread just afterwards
  // for the next call.
  if (!c.bell_pending.exchange(false)) return;
  // The two tones of a kit's beep arrive together; they are one bell to the sysop.
  const auto now = Clock::now();
  // The gap runs from the last bell that sounded, as a dropped one leaves last_bell alone: tones
  // at 0, 100 and 200 ms ring at 0 and 200.
  if (now - c.last_bell < kBellGap) return;
  c.last_bell = now;
  beep();
}

}  // namespace

void SoundConsoleBell(std::uint16_t) {
  Console().bell_pending = true;
  // On another thread the flag stays up until the console thread next renders; the tone's divisor
  // plays no part.
  if (Console().curses_active && OnConsoleThread()) RingBellIfDue();
}

void SetUpConsoleColours() {
  ConsoleState& c = Console();
  c.colours = ColourMode::kNone;
  // COLORS and COLOR_PAIRS hold nothing usable until start_color has succeeded, so this test comes
  // before they are read.
  if (c.monochrome || !has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8) {
    c.colours = ColourMode::kSixteen;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        const short bright = fg & 8 ? 8 : 0;
        init_pair(static_cast<short>(1 + bg * 16 + fg),
                  static_cast<short>(TerminalColour(fg & 7) + bright), TerminalColour(bg));
      }
    }
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    c.colours = ColourMode::kEight;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 8; ++fg) {
        const int pair = bg * 8 + (fg ^ 7);
        if (pair != 0) init_pair(static_cast<short>(pair), TerminalColour(fg), TerminalColour(bg));
      }
    }
  }
}

// Neither draws nor marks a render pending, so the redraw waits for the next RenderConsole.
void InvalidateConsole() {
  Console().shadow_valid = false;
  Console().cursor_known = false;
}

void RenderConsole() {
  ConsoleState& c = Console();
  if (!c.curses_active || !OnConsoleThread()) {
    c.render_pending = true;
    return;
  }
  // Cleared before video memory is read: a change marked while the cells are being drawn raises it
  // again and gets its own render.
  c.render_pending = false;
  c.last_render = Clock::now();
  RingBellIfDue();

  const std::uint8_t* cells = machine::MemoryAt(machine::VideoMemorySegment(), 0);
  const int rows = std::min(kConsoleRows, LINES);
  const int columns = std::min(kConsoleColumns, COLS);
  bool drawn = !c.shadow_valid;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Indexed by the PC's 80 columns even when the terminal is narrower: row 2, column 5 is cell
      // 165, at bytes 330 and 331.
      const int i = row * kConsoleColumns + column;
      const auto word = static_cast<std::uint16_t>(cells[2 * i] | cells[2 * i + 1] << 8);
      if (c.shadow_valid && c.shadow[i] == word) continue;
      c.shadow[i] = word;
      DrawCell(row, column, cells[2 * i], cells[2 * i + 1]);
      drawn = true;
    }
  }
  c.shadow_valid = true;

  const machine::HardwareCursor cursor = machine::Cursor();
  const bool cursor_moved =
      !c.cursor_known || cursor.row != c.shown_cursor.row || cursor.column != c.shown_cursor.column;
  if (!c.cursor_known || cursor.visible != c.shown_cursor.visible) curs_set(cursor.visible ? 1 : 0);
  c.shown_cursor = cursor;
  c.cursor_known = true;
  if (!drawn && !cursor_moved) return;
  // Comes after the cells because drawing them moves the window's cursor. On a 20-row terminal,
  // cursor row 24 is held at 19.
  wmove(stdscr, std::min<int>(cursor.row, rows - 1), std::min<int>(cursor.column, columns - 1));
  wrefresh(stdscr);
}

void RenderPendingConsole(bool only_when_due) {
  ConsoleState& c = Console();
  if (!c.render_pending && !c.bell_pending) return;
  // Returning early leaves the flags up, so a later call, such as the idle wait's with false,
  // still shows the change.
  if (only_when_due && Clock::now() - c.last_render < kRenderGap) return;
  RenderConsole();
}

void NoteScreenChange() {
  Console().render_pending = true;
  if (OnConsoleThread()) RenderPendingConsole(true);
}

}  // namespace host
