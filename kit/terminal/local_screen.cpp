// The sysop's side of the output: window writes, attribute, cursor, and the BS-blank-BS erase
// and the bell that also reach the caller.
#include "kit/state/caller_record.h"
#include "kit/state/output_state.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/last_words.h"
#include "kit/terminal/output.h"
#include "platform/dos/console_io.h"
#include "platform/machine/text_colours.h"
#include "support/dos/dos_helpers.h"
#include "support/video/door_windows.h"
#include "support/video/window_driver.h"

namespace kit {

namespace {

int CursorColumn() {
  int row = 0, column = 0, error = 0;
  video::GetCursor(Output.CurrentWindow, row, column, error);
  return column;
}

// count times BS blank BS, locally and to the caller.
void EraseCharacters(int count) {
  if (count <= 0) return;
  std::string erase;
  erase.reserve(static_cast<std::size_t>(count) * 3);
  for (int i = 0; i < count; ++i) erase += "\b \b";
  LocalWrite(erase, 0);
  if (!LocalMode()) SendToCaller(erase);
}

}  // namespace

void LocalWrite(std::string_view text, int line_end) {
  // The caller's window only: the status rows are no last words.
  if (Output.CurrentWindow == video::kCallerWindow) {
    NoteLocalText(text);
    if (line_end == 1) NoteLocalText("\r\n");
  }
  int error = 0;
  if (line_end == 1) {
    std::string with_end(text);
    with_end += "\r\n";
    video::WriteText(Output.CurrentWindow, with_end, error);
  } else {
    video::WriteText(Output.CurrentWindow, text, error);
  }
}

void LocalSetColour(int foreground, int background) {
  // The status rows' colours are theirs alone: the caller's window keeps its own.
  if (Output.CurrentWindow == video::kCallerWindow) NoteLocalColour(foreground);
  int error = 0;
  video::SetAttribute(Output.CurrentWindow, dos_helpers::TextAttribute(foreground, background),
                      error);
}

void LocalSetCursor(int row, int column) {
  int error = 0;
  video::SetCursor(Output.CurrentWindow, row, column, error);
}

void LocalPadToColumn(int column) {
  const int blanks = column - CursorColumn();
  if (blanks > 0) LocalWrite(std::string(static_cast<std::size_t>(blanks), ' '), 0);
}

void EraseToLineStart() { EraseCharacters(CursorColumn() - 1); }

void EraseBackToColumn(int column) { EraseCharacters(CursorColumn() - column); }

void LocalNotice(std::string_view text, int colour) {
  LocalSetColour(colour, machine::kBlack);
  // Told on the console at once, so not kept a second time among the last words.
  const bool keeping = LastWords.Keeping;
  LastWords.Keeping = false;
  LocalWrite(text, 1);
  LastWords.Keeping = keeping;
  dos::ConsoleMessage(text, colour);
}

void Bell() {
  if (Caller.PageBellOn == -1) LocalWrite(std::string(1, '\a'), 0);
  SendToCaller(std::string(1, '\a'));
}

}  // namespace kit
