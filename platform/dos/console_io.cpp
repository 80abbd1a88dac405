/*
 * Writes characters straight into the machine's text memory, leaves scrolling and cursor moves to
 * the BIOS video interrupt, and reads typed lines with echo. One shared attribute colours both
 * written cells and scrolled-in rows, so ConsoleColour has to come before the text it is meant
 * for. Each write starts at the machine's cursor and moves it to the end of the text, so
 * successive writes join up. Kept lines and messages bypass this screen and go to the host
 * console.
 */
#include "platform/dos/console_io.h"

#include "platform/dos/keyboard.h"
#include "platform/dos/services.h"
#include "platform/host/console/console.h"
#include "platform/machine/bios.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/machine/text_colours.h"

namespace dos {

namespace {

constexpr int kRows = 25;
// Further characters are ignored without echo; Enter and backspace still act.
constexpr std::size_t kMaxLine = 255;

std::uint8_t attribute = 0x07;

int Columns() { return machine::PeekWord(machine::kBiosSegment, machine::kBdaScreenColumns); }

// BIOS function 6 scrolls the window between CX and DX up by the lines in AL. A count of 0 blanks
// the whole window, which is how ConsoleClear uses it.
void ScrollWholeScreen(std::uint8_t lines) {
  machine::Regs regs;
  regs.ax = static_cast<std::uint16_t>(0x0600 | lines);
  regs.set_bh(attribute);
  regs.cx = 0;
  regs.set_dh(kRows - 1);
  regs.set_dl(static_cast<std::uint8_t>(Columns() - 1));
  machine::Int(machine::kIntVideo, regs);
}

void SetCursor(int row, int column) {
  machine::Regs regs;
  regs.set_ah(0x02);
  regs.set_bh(0);
  regs.set_dh(static_cast<std::uint8_t>(row));
  regs.set_dl(static_cast<std::uint8_t>(column));
  machine::Int(machine::kIntVideo, regs);
}

}  // namespace

void ConsoleClear() {
  ScrollWholeScreen(0);
  SetCursor(0, 0);
}

void ConsoleColour(int foreground, int background) {
  // Foreground 16-31 is the same colour blinking: the blink bit is the background's high bit.
  if (foreground >= machine::kBlinking) {
    foreground -= machine::kBlinking;
    background += 8;
  }
  // Foreground 28 on background 1 has become 12 and 9 by now, giving 12 + 9 * 16 = 156, or 0x9C.
  attribute = static_cast<std::uint8_t>((foreground + background * 16) & 0xFF);
}

void ConsoleWrite(std::string_view text) {
  const machine::HardwareCursor cursor = machine::Cursor();
  const int columns = Columns();
  int row = cursor.row;
  int column = cursor.column;
  for (const char c : text) {
    switch (c) {
      case '\r':
        column = 0;
        break;
      case '\n':
        ++row;
        break;
      case '\b':
        if (column > 0) --column;
        break;
      default: {
        // A cell is two bytes, character then attribute: with 80 columns, row 2 and column 5 lie
        // at 2 * (160 + 5) = 330.
        std::uint8_t* cell =
            machine::MemoryAt(machine::VideoMemorySegment(),
                              static_cast<std::uint16_t>(2 * (row * columns + column)));
        cell[0] = static_cast<std::uint8_t>(c);
        cell[1] = attribute;
        if (++column >= columns) {
          column = 0;
          ++row;
        }
      }
    }
    // Tested after every character, so the next one is not stored below the last row. A character
    // moves down one row at most, so scrolling by one line is enough.
    if (row >= kRows) {
      ScrollWholeScreen(1);
      row = kRows - 1;
    }
  }
  SetCursor(row, column);
}

void KeepOnConsole(const std::vector<ColouredText>& line) {
  // ConsoleMessage has no such test, since its text must be seen on a headless console too.
  if (host::ConsoleHeadless()) return;
  std::vector<host::MessagePiece> pieces;
  for (const ColouredText& piece : line) pieces.push_back({piece.text, piece.colour});
  host::PlainLine(pieces);
}

void ConsoleMessage(std::string_view text, int colour) { host::PlainMessage(text, colour); }

bool ConsoleHeadless() { return host::ConsoleHeadless(); }

std::string ConsoleReadLine() {
  std::string line;
  for (;;) {
    // Refreshed before each look for a key, so the question and the echo are visible while the
    // sysop types.
    host::RefreshConsole();
    const std::string key = InKey();
    if (key.empty()) {
      Idle();
      continue;
    }
    const auto c = static_cast<unsigned char>(key[0]);
    if (c == 0) continue;  // function and cursor keys mean nothing here
    if (c == '\r') {
      ConsoleWrite("\r\n");
      host::RefreshConsole();
      return line;
    }
    if (c == '\b') {
      // With nothing typed, backspace does nothing, so it cannot erase the question in front of
      // the answer.
      if (!line.empty()) {
        line.pop_back();
        ConsoleWrite("\b \b");
      }
    } else if (c >= ' ' && c != 127 && line.size() < kMaxLine) {
      line += key[0];
      ConsoleWrite(key);
    }
  }
}

}  // namespace dos
