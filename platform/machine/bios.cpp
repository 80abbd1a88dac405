#include "platform/machine/bios.h"

#include <cstring>

#include "platform/machine/bios_data_area.h"
#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"

namespace machine {

namespace {

ScreenHook screen_hook = nullptr;
bool cursor_visible = true;
std::deque<std::uint16_t>& KeyBuffer() {
  static std::deque<std::uint16_t> keys;
  return keys;
}

constexpr int kRows = 25;
constexpr std::size_t kKeyBufferSize = 15;

int Columns() { return PeekWord(kBiosSegment, kBdaScreenColumns); }

void NotifyScreen() {
  if (screen_hook) screen_hook();
}

std::uint16_t CursorWordAddress(std::uint8_t page) {
  return static_cast<std::uint16_t>(kBdaCursorPositions + 2 * (page & 7));
}

void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  PokeWord(kBiosSegment, CursorWordAddress(page), static_cast<std::uint16_t>((row << 8) | column));
  NotifyScreen();
}

std::uint16_t PageOffset(std::uint8_t page) {
  return VideoMemorySegment() == kMonoSegment ? 0 : static_cast<std::uint16_t>(4096 * (page & 7));
}

void PutCell(std::uint8_t page, int row, int column, std::uint8_t ch, std::uint8_t attribute) {
  const auto offset = static_cast<std::uint16_t>(PageOffset(page) + 2 * (row * Columns() + column));
  Poke(VideoMemorySegment(), offset, ch);
  Poke(VideoMemorySegment(), static_cast<std::uint16_t>(offset + 1), attribute);
}

std::uint16_t GetCell(std::uint8_t page, int row, int column) {
  const auto offset = static_cast<std::uint16_t>(PageOffset(page) + 2 * (row * Columns() + column));
  return PeekWord(VideoMemorySegment(), offset);
}

// Service 06h on the active page: scroll rows top..bottom up by lines (0 clears them). Text
// output scrolls on every line once its window is full, so rows move as whole runs of bytes.
void ScrollUp(std::uint8_t lines, std::uint8_t attribute, int top, int left, int bottom,
              int right) {
  const int columns = Columns();
  if (bottom >= kRows) bottom = kRows - 1;
  if (right >= columns) right = columns - 1;
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const std::uint8_t page = Peek(kBiosSegment, kBdaActivePage);
  if (lines >= height) lines = 0;
  const int kept = lines == 0 ? 0 : height - lines;
  // A run of at most 256 cells from a 16-bit offset of B000h or B800h stays inside 1 MiB.
  const std::uint16_t segment = VideoMemorySegment();
  const auto row_cells = [&](int row) {
    return MemoryAt(segment,
                    static_cast<std::uint16_t>(PageOffset(page) + 2 * (row * columns + left)));
  };
  const std::size_t bytes = 2 * static_cast<std::size_t>(right - left + 1);
  if (kept > 0 && left == 0 && right == columns - 1 && columns <= 256) {
    // Whole rows lie back to back: one move for the lot.
    std::memmove(row_cells(top), row_cells(top + lines), bytes * kept);
  } else {
    for (int row = top; row < top + kept; ++row)
      std::memmove(row_cells(row), row_cells(row + lines), bytes);
  }
  for (int row = top + kept; row <= bottom; ++row) {
    std::uint8_t* cells = row_cells(row);
    for (std::size_t i = 0; i < bytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = attribute;
    }
  }
  NotifyScreen();
}

void Teletype(std::uint8_t ch, std::uint8_t page) {
  const std::uint16_t position = PeekWord(kBiosSegment, CursorWordAddress(page));
  int row = position >> 8;
  int column = position & 0xFF;
  switch (ch) {
    case 7:
      // The BIOS beeps through the speaker: timer channel 2 at about 896 Hz.
      Out(0x43, 0xB6);
      Out(0x42, 0x33);
      Out(0x42, 0x05);
      Out(0x61, In(0x61) | 0x03);
      Out(0x61, In(0x61) & 0xFC);
      return;
    case 8:
      if (column > 0) --column;
      break;
    case 10:
      ++row;
      break;
    case 13:
      column = 0;
      break;
    default:
      PutCell(page, row, column, ch, GetCell(page, row, column) >> 8);
      if (++column >= Columns()) {
        column = 0;
        ++row;
      }
  }
  if (row >= kRows) {
    row = kRows - 1;
    ScrollUp(1, GetCell(page, row, 0) >> 8, 0, 0, kRows - 1, Columns() - 1);
  }
  SetCursorPosition(page, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
}

void VideoService(Regs& r) {
  switch (r.ah()) {
    case 0x01:  // cursor shape: bit 5 of CH hides the cursor
      PokeWord(kBiosSegment, kBdaCursorShape, r.cx);
      cursor_visible = (r.ch() & 0x20) == 0;
      NotifyScreen();
      break;
    case 0x02:
      SetCursorPosition(r.bh(), r.dh(), r.dl());
      break;
    case 0x03: {
      const std::uint16_t position = PeekWord(kBiosSegment, CursorWordAddress(r.bh()));
      r.dx = position;
      r.cx = PeekWord(kBiosSegment, kBdaCursorShape);
      break;
    }
    case 0x06:
      ScrollUp(r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x0E:
      Teletype(r.al(), r.bh());
      break;
    case 0x0F:
      r.set_al(Options().monochrome ? 7 : 3);
      r.set_ah(static_cast<std::uint8_t>(Columns()));
      r.set_bh(Peek(kBiosSegment, kBdaActivePage));
      break;
    case 0x12:
      // EGA information (BL = 10h): an EGA or VGA changes BL; an older adapter leaves it alone.
      if (r.bl() == 0x10 && Options().ega) {
        r.set_bh(Options().monochrome ? 1 : 0);
        r.set_bl(3);  // 256 KiB
        r.cx = 0x0009;
      }
      break;
    default:
      break;
  }
}

void SystemService(Regs& r) {
  // No PS/2 here: the configuration query is not supported.
  if (r.ah() == 0xC0) {
    r.set_ah(0x86);
    r.carry = true;
  }
}

void KeyboardService(Regs& r) {
  auto& keys = KeyBuffer();
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      if (keys.empty()) {
        r.ax = 0;
      } else {
        r.ax = keys.front();
        keys.pop_front();
      }
      break;
    case 0x01:
    case 0x11:
      r.zero = keys.empty();
      if (!keys.empty()) r.ax = keys.front();
      break;
    case 0x02:
      r.set_al(Peek(kBiosSegment, kBdaKeyboardFlags));
      break;
    default:
      break;
  }
}

}  // namespace

void PushKey(std::uint16_t scan_and_char) {
  // The BIOS buffer holds 15 keys; further keys are lost with a beep on a real PC.
  if (!KeyBufferFull()) KeyBuffer().push_back(scan_and_char);
}

bool KeyWaiting() { return !KeyBuffer().empty(); }

bool KeyBufferFull() { return KeyBuffer().size() >= kKeyBufferSize; }

void SetScreenHook(ScreenHook hook) { screen_hook = hook; }

HardwareCursor Cursor() {
  const std::uint16_t position = PeekWord(kBiosSegment, CursorWordAddress(0));
  return {static_cast<std::uint8_t>(position >> 8), static_cast<std::uint8_t>(position & 0xFF),
          cursor_visible};
}

void InstallBios() {
  KeyBuffer().clear();
  cursor_visible = true;
  SetVector(kIntVideo, RegisterHandler(VideoService));
  SetVector(kIntSystem, RegisterHandler(SystemService));
  SetVector(kIntKeyboard, RegisterHandler(KeyboardService));
}

}  // namespace machine
