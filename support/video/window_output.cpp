#include "support/video/window_output.h"

#include <algorithm>
#include <array>

#include "platform/machine/bios.h"
#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/memory.h"

namespace video {

namespace {

constexpr std::uint8_t kBlank = ' ';

// The characters WriteText acts on itself rather than storing: BEL, BS, TAB, LF, FF, CR.
constexpr std::array<bool, 256> kControls = [] {
  std::array<bool, 256> controls{};
  for (const int c : {7, 8, 9, 10, 12, 13}) controls[c] = true;
  return controls;
}();
constexpr std::uint8_t kRetraceBit = 0x01;

// The whole first megabyte; cells are found by their real-mode address so that a segment near
// the top wraps as the hardware does.
std::uint8_t* const memory_base = machine::MemoryAt(0, 0);

std::uint8_t* CellAddress(const WindowRecord& window, int row, int column) {
  const auto offset =
      static_cast<std::uint16_t>(window.page_offset_ + 2 * (row * window.screen_width_ + column));
  return memory_base + machine::Linear(window.video_segment_, offset);
}

// A plain CGA shows snow when its memory is touched outside horizontal retrace: let the current
// retrace pass, then catch the start of the next one with interrupts off so the access fits in.
class RetraceWindow {
 public:
  explicit RetraceWindow(std::uint16_t port) : port_(port) {
    if (port_ == 0) return;
    while (machine::In(port_) & kRetraceBit) {
    }
    machine::Cli();
    while (!(machine::In(port_) & kRetraceBit)) {
    }
  }
  ~RetraceWindow() {
    if (port_ != 0) machine::Sti();
  }
  RetraceWindow(const RetraceWindow&) = delete;
  RetraceWindow& operator=(const RetraceWindow&) = delete;

 private:
  std::uint16_t port_;
};

void ScrollWindow(const WindowRecord& window, std::uint8_t lines) {
  machine::Regs regs;
  regs.set_ah(0x06);
  regs.set_al(lines);
  regs.set_bh(window.attribute_);
  regs.set_ch(window.top_);
  regs.set_cl(window.left_);
  regs.set_dh(window.bottom_);
  regs.set_dl(window.right_);
  machine::Int(machine::kIntVideo, regs);
}

// The stored character passed the right edge with word wrap on: carry the word it ends to the
// next row when a blank on this row marks where the word starts.
bool WrapWord(WindowRecord& window) {
  const int row = window.cursor_row_;
  const int left = window.left_;
  const int right = window.right_;
  int blank = -1;
  for (int column = right - 1; column >= left; --column) {
    if ((GetCell(window, row, column) & 0xFF) == kBlank) {
      blank = column;
      break;
    }
  }
  if (blank < 0) return false;

  std::array<std::uint16_t, 256> word{};
  const int length = right - blank;
  for (int i = 0; i < length; ++i) word[i] = GetCell(window, row, blank + 1 + i);

  const bool scrolls = row >= window.bottom_;
  LineFeed(window);
  // Scrolling moved the word's old cells up a row, or off the window when it has only one row.
  const int old_row = scrolls ? row - 1 : row;
  if (old_row >= window.top_) {
    for (int i = 0; i < length; ++i)
      PutCell(window, old_row, blank + 1 + i, kBlank, window.attribute_);
  }
  for (int i = 0; i < length; ++i)
    PutCell(window, window.cursor_row_, left + i, word[i] & 0xFF,
            static_cast<std::uint8_t>(word[i] >> 8));
  window.cursor_column_ = static_cast<std::uint8_t>(left + length);
  return true;
}

}  // namespace

void PutCell(const WindowRecord& window, int row, int column, std::uint8_t character,
             std::uint8_t attribute) {
  std::uint8_t* cell = CellAddress(window, row, column);
  const RetraceWindow retrace(window.retrace_port_);
  cell[0] = character;
  cell[1] = attribute;
}

std::uint16_t GetCell(const WindowRecord& window, int row, int column) {
  const std::uint8_t* cell = CellAddress(window, row, column);
  const RetraceWindow retrace(window.retrace_port_);
  return static_cast<std::uint16_t>(cell[0] | (cell[1] << 8));
}

std::size_t StoreRun(WindowRecord& window, std::string_view text, bool ansi) {
  const int column = window.cursor_column_;
  if (column >= window.right_) return 0;
  const std::size_t room = std::min<std::size_t>(text.size(), window.right_ - column);
  const auto offset = static_cast<std::uint16_t>(
      window.page_offset_ + 2 * (window.cursor_row_ * window.screen_width_ + column));
  // The run is written through one pointer only where the hardware would not wrap inside it.
  const std::size_t linear = machine::Linear(window.video_segment_, offset);
  if (offset + 2 * room > 0x10000 || linear + 2 * room > machine::Memory::kSize) return 0;
  std::uint8_t* cell = memory_base + linear;
  const std::uint8_t attribute = window.attribute_;
  std::size_t stored = 0;
  for (; stored < room; ++stored) {
    const auto character = static_cast<std::uint8_t>(text[stored]);
    if (kControls[character] || (ansi && character == kEscape)) break;
    cell[0] = character;
    cell[1] = attribute;
    cell += 2;
  }
  window.cursor_column_ = static_cast<std::uint8_t>(column + stored);
  return stored;
}

void StoreCharacter(WindowRecord& window, std::uint8_t character) {
  PutCell(window, window.cursor_row_, window.cursor_column_, character, window.attribute_);
  const int column = window.cursor_column_ + 1;
  if (column <= window.right_) {
    window.cursor_column_ = static_cast<std::uint8_t>(column);
    return;
  }
  if (window.word_wrap_ != 0 && character != kBlank && WrapWord(window)) return;
  window.cursor_column_ = window.left_;
  LineFeed(window);
}

void LineFeed(WindowRecord& window) {
  if (window.cursor_row_ >= window.bottom_) {
    ScrollWindow(window, 1);
  } else {
    ++window.cursor_row_;
  }
}

void ClearInside(WindowRecord& window) {
  ScrollWindow(window, 0);
  window.cursor_row_ = window.top_;
  window.cursor_column_ = window.left_;
}

void EraseToRightEdge(const WindowRecord& window) {
  for (int column = window.cursor_column_; column <= window.right_; ++column)
    PutCell(window, window.cursor_row_, column, kBlank, window.attribute_);
}

void MoveCursorClamped(WindowRecord& window, int row, int column) {
  // Not std::clamp: a window defined upside down must not be undefined behaviour.
  if (row > window.bottom_) row = window.bottom_;
  if (row < window.top_) row = window.top_;
  if (column > window.right_) column = window.right_;
  if (column < window.left_) column = window.left_;
  window.cursor_row_ = static_cast<std::uint8_t>(row);
  window.cursor_column_ = static_cast<std::uint8_t>(column);
}

void PlaceCursor(WindowRecord& window) {
  window.cursor_offset_ = static_cast<std::uint16_t>(
      window.page_offset_ +
      2 * (window.cursor_row_ * window.screen_width_ + window.cursor_column_));
  machine::Regs regs;
  regs.set_ah(0x02);
  regs.set_bh(window.page_);
  regs.set_dh(window.cursor_row_);
  regs.set_dl(window.cursor_column_);
  machine::Int(machine::kIntVideo, regs);
}

}  // namespace video
