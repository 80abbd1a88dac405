/*
 * Keeps the records of two numbered windows in one shared state and applies text, cursor and
 * setting calls to them. Text goes from WriteText either in runs straight to StoreRun or one
 * character at a time to HandleCharacter, which acts on controls and hands the rest to the ANSI
 * interpreter or to StoreCharacter. Writing, moving the cursor and clearing need an earlier
 * DefineWindow; settings such as the attribute may come before it.
 */
#include "support/video/window_driver.h"

#include "platform/machine/bios.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "support/video/ansi_interpreter.h"
#include "support/video/bell.h"
#include "support/video/video_state.h"
#include "support/video/window_output.h"

namespace video {

DriverState Driver;

namespace {

// A colour controller at 3D4h gives 3DAh, the status port that RetraceWindow polls.
constexpr std::uint16_t kRetraceStatusOffset = 6;  // CRT controller base + 6
constexpr int kLastColourPage = 3;
// An 80 by 25 page uses 4000 bytes but pages start 4096 apart, so page 3 begins at offset 12288.
constexpr std::uint16_t kPageBytes = 4096;

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kFormFeed = 12;

// Lives outside Driver so that ResetVideoDriver leaves it set and the reset is registered once.
bool reset_registered = false;

[[gnu::cold, gnu::noinline]] void RegisterDriverReset() {
  reset_registered = true;
  machine::RegisterReset(ResetVideoDriver);
}

// The driver joins the power-on reset the first time anything may change its state; after that
// this is one test on the output path.
void NoteInUse() {
  if (!reset_registered) RegisterDriverReset();
}

// Looks up a window by its number; null (and error -1) for any number but 1 and 2.
WindowRecord* Lookup(int window, int& error) {
  if (window != 1 && window != 2) {
    error = kBadWindow;
    return nullptr;
  }
  error = kOk;
  return &Driver.windows_[window - 1];
}

// The same, for operations that may change a window defined or not.
WindowRecord* Window(int window, int& error) {
  NoteInUse();
  return Lookup(window, error);
}

// The same, for operations that touch the screen: the window must be defined, so the driver
// joined the reset when it was.
WindowRecord* DefinedWindow(int window, int& error) {
  WindowRecord* record = Lookup(window, error);
  if (record && !record->Defined()) {
    error = kWindowUndefined;
    return nullptr;
  }
  return record;
}

// An EGA or later BIOS answers this query by replacing BL with its memory size; an older one
// leaves the 10h in place.
bool EgaAnswers() {
  machine::Regs regs;
  regs.set_ah(0x12);
  regs.set_bl(0x10);
  machine::Int(machine::kIntVideo, regs);
  return regs.bl() != 0x10;
}

// Done once, at the first window definition.
void ProbeAdapter() {
  if (Driver.adapter_probed_) return;
  const bool monochrome = (machine::PeekWord(machine::kBiosSegment, machine::kBdaEquipment) &
                           machine::kEquipVideoMask) == machine::kEquipVideoMono;
  // A segment set earlier by OverrideVideoSegment is kept, but the retrace choice below still
  // follows the equipment word and the EGA query.
  if (!Driver.segment_known_) {
    Driver.video_segment_ = monochrome ? machine::kMonoSegment : machine::kColourSegment;
    Driver.segment_known_ = true;
  }
  Driver.no_retrace_ = monochrome || EgaAnswers();
  Driver.adapter_probed_ = true;
}

// Controls are acted on even in the middle of an escape sequence and leave its state alone, so the
// sequence resumes with the next ordinary character.
void HandleCharacter(WindowRecord& window, std::uint8_t character) {
  switch (character) {
    case kCarriageReturn:
      window.cursor_column_ = window.left_;
      break;
    case kBell:
      SoundBell(window);
      break;
    case kBackspace:
      // Stops at the left edge and erases nothing.
      if (window.cursor_column_ > window.left_) --window.cursor_column_;
      break;
    case kTab:
      // Tab width + 1 columns on, not to a tab stop.
      if (window.cursor_column_ + window.tab_width_ + 1 <= window.right_) {
        window.cursor_column_ =
            static_cast<std::uint8_t>(window.cursor_column_ + window.tab_width_ + 1);
      } else {
        // With width 8 and a right edge of 79, column 70 still reaches 79, but 71 would give 80
        // and so starts the next row.
        window.cursor_column_ = window.left_;
        LineFeed(window);
      }
      break;
    case kLineFeed:
      LineFeed(window);
      break;
    case kFormFeed:
      ClearInside(window);
      break;
    default:
      // A plain window stores ESC as a character like any other.
      if (window.output_routine_ == OutputRoutine::kAnsi &&
          (character == kEscape || window.escape_state_ != EscapeState::kNormal)) {
        InterpretAnsi(window, character);
      } else {
        StoreCharacter(window, character);
      }
      break;
  }
}

}  // namespace

// Redefining a window keeps its attribute, tab width, output routine and escape state, since only
// place, page and cursor are set here.
void DefineWindow(int window, int page, int top, int left, int bottom, int right, int& error) {
  WindowRecord* record = Window(window, error);
  if (!record) return;
  ProbeAdapter();
  const std::uint16_t segment = Driver.video_segment_;
  // Judged by the segment, so an override to the monochrome segment also selects page 0 and no
  // retrace waits.
  const bool monochrome = segment == machine::kMonoSegment;
  // Refused before anything is stored, so a failed call leaves the window as it was.
  if (!monochrome && (page < 0 || page > kLastColourPage)) {
    error = kBadPage;
    return;
  }
  // Edges count from 1; a top of 0 would become FFh, the mark of an undefined window.
  record->top_ = static_cast<std::uint8_t>(top - 1);
  record->left_ = static_cast<std::uint8_t>(left - 1);
  record->bottom_ = static_cast<std::uint8_t>(bottom - 1);
  record->right_ = static_cast<std::uint8_t>(right - 1);
  // Read once here, so after a change of screen width the window must be defined again for its
  // cell offsets to fit.
  record->screen_width_ = machine::PeekWord(machine::kBiosSegment, machine::kBdaScreenColumns);
  record->video_segment_ = segment;
  record->retrace_port_ = 0;
  if (monochrome) {
    record->page_ = 0;
    record->page_offset_ = 0;
  } else {
    if (!Driver.no_retrace_)
      record->retrace_port_ = static_cast<std::uint16_t>(
          machine::PeekWord(machine::kBiosSegment, machine::kBdaCrtPort) + kRetraceStatusOffset);
    record->page_ = static_cast<std::uint8_t>(page);
    record->page_offset_ = static_cast<std::uint16_t>(kPageBytes * page);
  }
  record->cursor_row_ = record->top_;
  record->cursor_column_ = record->left_;
  // Has to come last: the cursor offset is worked out from the page offset, screen width and
  // cursor set above.
  PlaceCursor(*record);
}

void EnableAnsi(int window, int& error) {
  WindowRecord* record = Window(window, error);
  if (!record) return;
  record->output_routine_ = OutputRoutine::kAnsi;
  // Enabling again in mid-sequence abandons that sequence.
  record->escape_state_ = EscapeState::kNormal;
}

void DisableAnsi(int window, int& error) {
  WindowRecord* record = Window(window, error);
  if (!record) return;
  record->output_routine_ = OutputRoutine::kPlain;
  record->escape_state_ = EscapeState::kNormal;  // a half-read sequence means nothing any more
}

void WriteText(int window, std::string_view text, int& error) {
  WindowRecord* record = DefinedWindow(window, error);
  if (!record || text.empty()) return;
  const bool ansi = record->output_routine_ == OutputRoutine::kAnsi;
  for (std::size_t i = 0; i < text.size();) {
    // Runs of ordinary characters go straight into video memory; everything else one by one.
    if (record->retrace_port_ == 0 && record->escape_state_ == EscapeState::kNormal) {
      // Returns 0 at a control, at ESC in an ANSI window or at the right edge; HandleCharacter
      // then takes exactly one character, so the loop always advances. From column 0 of an
      // 80-column window, 81 letters go as a run of 79, one that wraps, and a run of 1.
      const std::size_t stored = StoreRun(*record, text.substr(i), ansi);
      if (stored > 0) {
        i += stored;
        continue;
      }
    }
    HandleCharacter(*record, static_cast<std::uint8_t>(text[i]));
    ++i;
  }
  // The steps above may move only the record's cursor; this shows the final position on screen.
  PlaceCursor(*record);
}

// An undefined window is accepted and reports row 1, column 1; a bad number leaves row and column
// untouched.
void GetCursor(int window, int& row, int& column, int& error) {
  const WindowRecord* record = Lookup(window, error);
  if (!record) return;
  row = record->cursor_row_ + 1;
  column = record->cursor_column_ + 1;
}

void SetCursor(int window, int row, int column, int& error) {
  WindowRecord* record = DefinedWindow(window, error);
  if (!record) return;
  // Positions are relative to the screen, not the window: row 30 in a window ending at row 23
  // lands on row 23.
  MoveCursorClamped(*record, row - 1, column - 1);
  PlaceCursor(*record);
}

void ClearWindow(int window, int& error) {
  WindowRecord* record = DefinedWindow(window, error);
  if (!record) return;
  ClearInside(*record);
  PlaceCursor(*record);
}

void SetAttribute(int window, int attribute, int& error) {
  WindowRecord* record = Window(window, error);
  if (!record) return;
  // Affects cells written or blanked from now on; those already on screen keep their colours.
  record->attribute_ = static_cast<std::uint8_t>(attribute & 0xFF);
}

void SetWordWrap(int window, int word_wrap, int& error) {
  WindowRecord* record = Window(window, error);
  if (!record) return;
  // Any nonzero low byte turns wrapping on.
  record->word_wrap_ = static_cast<std::uint8_t>(word_wrap & 0xFF);
}

void SetTabWidth(int window, int width, int& error) {
  WindowRecord* record = Window(window, error);
  if (!record) return;
  // A width of 0 still moves a tab one column.
  record->tab_width_ = static_cast<std::uint8_t>(width & 0xFF);
}

void SetBellMode(int mode) {
  NoteInUse();
  // SoundBell stays silent for any value other than 0 and 1.
  Driver.bell_mode_ = static_cast<std::uint8_t>(mode & 0xFF);
}

void OverrideVideoSegment(std::uint16_t segment) {
  NoteInUse();
  // Windows already defined keep the segment copied into their records; the new one applies from
  // the next DefineWindow.
  Driver.video_segment_ = segment;
  Driver.segment_known_ = true;
}

// Also forgets the adapter probe, so the next DefineWindow examines the machine afresh.
void ResetVideoDriver() { Driver = {}; }

}  // namespace video
