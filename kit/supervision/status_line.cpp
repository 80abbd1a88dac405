/*
 * Paints the sysop's two status rows from the caller, door and program state and keeps a copy of
 * the result, so that a call which would change nothing on screen skips the painting. Each call
 * takes a snapshot of what the rows should show, compares it and the rows' video memory with the
 * last drawing, and repaints both rows when either differs. Around that, the hardware cursor is
 * hidden and the caller window's cursor position is saved and put back. The task report goes out
 * on every call, painted or not.
 */
#include "kit/supervision/status_line.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "kit/basics/number_text.h"
#include "kit/state/caller_record.h"
#include "kit/state/door_settings.h"
#include "kit/state/output_state.h"
#include "kit/state/status_settings.h"
#include "kit/supervision/task_report.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/machine/bios.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/machine/text_colours.h"
#include "support/video/door_windows.h"
#include "support/video/window_driver.h"

namespace kit {

namespace {

// The cursor shape as the BIOS keeps it, so showing the cursor again restores its shape.
std::uint16_t HideHardwareCursor() {
  machine::Regs regs;
  regs.set_ah(0x03);
  machine::Int(machine::kIntVideo, regs);
  const std::uint16_t shape = regs.cx;
  regs = {};
  regs.set_ah(0x01);
  // Bit 13 of CX (bit 5 of CH) hides the cursor and leaves the scan lines alone: shape 0x0607 is
  // set as 0x2607, while the caller of this function gets 0x0607 back.
  regs.cx = static_cast<std::uint16_t>(shape | 0x2000);
  machine::Int(machine::kIntVideo, regs);
  return shape;
}

void ShowHardwareCursor(std::uint16_t shape) {
  machine::Regs regs;
  regs.set_ah(0x01);
  regs.cx = static_cast<std::uint16_t>(shape & ~0x2000);
  machine::Int(machine::kIntVideo, regs);
}

// Flags are -1 for on; 0 and any other value give no letter.
std::string Flag(int flag, const char* letter) { return flag == -1 ? letter : ""; }

std::string GraphicsText(int mode) {
  switch (mode) {
    case 2:
      return "AVT";
    case 1:
      return "GR";
    case 0:
      return "NGR";
    default:
      return "";
  }
}

void DrawCallerRow() {
  const std::string speed = Caller.PortSpeed == 1 ? "Local" : NumberDigits(Caller.PortSpeed);
  std::string node = NumberDigits(Caller.NodeNumber);
  // A one-digit node is widened to two cells, 7 to "7 ", so both columns before the text at column
  // 3 are painted in the node's colours.
  if (node.size() == 1) node += ' ';

  LocalSetCursor(video::kStatusTopRow, 1);
  if (Settings.NetworkMode == 1) {
    LocalSetColour(machine::kYellow, machine::kRed);
    LocalWrite(node, 0);
  } else {
    LocalSetColour(machine::kBlack, machine::kLightGrey);
    LocalWrite("  ", 0);
  }
  LocalSetCursor(video::kStatusTopRow, 3);
  LocalSetColour(machine::kBlack, machine::kLightGrey);
  LocalWrite(" (" + speed + ") " + Caller.UserName, 0);
  LocalPadToColumn(40);
  LocalWrite("(" + Flag(Caller.PrinterOn, "P") + Flag(Caller.PageBellOn, "B") +
                 Flag(Caller.CallerAlarmOn, "A") + ")",
             0);
  LocalPadToColumn(46);
  LocalWrite("(" + GraphicsText(Caller.GraphicsMode) + ")", 0);
  LocalPadToColumn(62);
  LocalWrite("Timeleft : " + NumberText(Caller.MinutesLeft), 0);
  LocalPadToColumn(video::kScreenColumns);
}

void DrawProgramRow(const std::string& clock) {
  LocalSetCursor(video::kStatusBottomRow, 1);
  LocalSetColour(machine::kBlue, machine::kLightGrey);
  LocalWrite(std::string(" ") + kKitName, 0);
  LocalSetColour(machine::kBlack, machine::kLightGrey);
  const std::string program = Status.ProgramName + " " + Status.ProgramVersion;
  // A name too long to centre simply starts right after the kit's name.
  const int centring = program.size() < 48 ? static_cast<int>(48 - program.size()) / 2 : 0;
  // The name and version are centred in 48 cells: 20 characters give (48 - 20) / 2 = 14 spaces in
  // front.
  LocalWrite(std::string(centring, ' ') + program, 0);
  LocalPadToColumn(68);
  LocalWrite(Caller.DoorStartTime, 0);
  LocalSetColour(machine::kBlinking + machine::kLightGrey, machine::kBlack);
  LocalWrite(Flag(Caller.ExitToDos, "X") + Flag(Caller.SysopNext, "N"), 0);
  LocalSetColour(machine::kBlack, machine::kLightGrey);
  // The blank stands in for the one-cell X or N, so the clock keeps its column when neither flag
  // is set.
  if (Caller.ExitToDos == 0 && Caller.SysopNext == 0) LocalWrite(" ", 0);
  LocalWrite(clock, 0);
  LocalPadToColumn(video::kScreenColumns);
}

// Everything the two rows show. The door redraws them before every text it writes; drawing
// them again when none of this changed and the screen still holds the last drawing would only
// write the same cells over themselves.
struct Shown {
  // The defaulted comparison covers every field. Anything new on the rows needs a field here too,
  // or a change in it alone would not cause a repaint.
  int network_mode = 0, node = 0, speed = 0, printer = 0, page_bell = 0, alarm = 0;
  int graphics = 0, minutes = 0, exit_to_dos = 0, sysop_next = 0;
  std::string clock, user, program, version, start;
  std::uint16_t segment = 0;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// The two rows in video memory: page 0, two bytes a cell (the character and its attribute).
constexpr std::size_t kRowBytes = 2 * video::kScreenColumns;
constexpr std::uint16_t kRowsOffset = (video::kStatusTopRow - 1) * kRowBytes;
constexpr std::size_t kRowsBytes = (video::kStatusBottomRow - video::kStatusTopRow + 1) * kRowBytes;

// The cells are kept beside the values because something else may write over the rows while the
// values stay the same.
struct LastDrawing {
  Shown shown;
  std::array<std::uint8_t, kRowsBytes> cells{};
};

// Empty until the first drawing, which therefore always paints.
std::optional<LastDrawing> last_drawing;

Shown WhatRowsShow() {
  // The values are matched to the fields of Shown by position; two integers swapped here would
  // still compile. The time is cut to "HH:MM", so a passing second does not force a repaint.
  return {Settings.NetworkMode,
          Caller.NodeNumber,
          Caller.PortSpeed,
          Caller.PrinterOn,
          Caller.PageBellOn,
          Caller.CallerAlarmOn,
          Caller.GraphicsMode,
          Caller.MinutesLeft,
          Caller.ExitToDos,
          Caller.SysopNext,
          dos::TimeText().substr(0, 5),
          Caller.UserName,
          Status.ProgramName,
          Status.ProgramVersion,
          Caller.DoorStartTime,
          machine::VideoMemorySegment()};
}

const std::uint8_t* RowCells(std::uint16_t segment) {
  return machine::MemoryAt(segment, kRowsOffset);
}

bool RowsUpToDate(const Shown& shown) {
  // The values are compared first, the segment among them, so video memory is read only at the
  // segment the copy was taken from.
  return last_drawing && last_drawing->shown == shown &&
         std::memcmp(last_drawing->cells.data(), RowCells(shown.segment), kRowsBytes) == 0;
}

}  // namespace

void DrawStatusLine() {
  int row = 1, column = 1, error = 0;
  video::GetCursor(video::kCallerWindow, row, column, error);
  const std::uint16_t shape = HideHardwareCursor();
  Output.CurrentWindow = video::kStatusWindow;

  // One snapshot serves the comparison, the clock on the second row and the stored copy, so the
  // three cannot disagree when the minute turns during the drawing.
  Shown shown = WhatRowsShow();
  if (!RowsUpToDate(shown)) {
    DrawCallerRow();
    DrawProgramRow(shown.clock);
    last_drawing.emplace();
    std::memcpy(last_drawing->cells.data(), RowCells(shown.segment), kRowsBytes);
    // Moved last, since the clock and the segment are still read from it above.
    last_drawing->shown = std::move(shown);
  }

  ShowHardwareCursor(shape);
  // The caller window becomes current whichever window was current before the call.
  Output.CurrentWindow = video::kCallerWindow;
  video::SetCursor(video::kCallerWindow, row, column, error);
  PublishTaskStatus();
}

}  // namespace kit
