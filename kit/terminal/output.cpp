// The coded-text engine: plain text to both screens, colour codes, attribute codes and macros.
#include "kit/terminal/output.h"

#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "kit/state/exit_state.h"
#include "kit/state/output_state.h"
#include "kit/state/supervision_hooks.h"
#include "kit/state/time_state.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/macros.h"
#include "kit/terminal/prompts.h"
#include "platform/machine/text_colours.h"

namespace kit {

namespace {

// The value of one hexadecimal digit; anything else, a missing digit included, is 0.
int HexDigit(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const char c = text[at];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// A run of plain characters, to the caller's port and to the local window, each in one write:
// both sides get the same bytes in the same order as one character at a time would give them.
// They wait for room in the transmit ring as every other send does, so a full ring loses none
// of them; the carrier is tested once, after the whole text. A carrier gone while waiting drops
// the rest, and that test then closes the door.
void WritePlainRun(std::string_view run) {
  if (!LocalMode()) WriteInRingPieces(run);
  LocalWrite(run, 0);
}

// "@Xb", "@Xi" and "@Xn" touch only the local attribute; the current colours stay.
void AttributeCode(char code) {
  const int fg = Output.CurrentForeground, bg = Output.CurrentBackground;
  if (Caller.GraphicsMode != 0) {
    if (code == 'b') SendToCaller("\x1b[5m");
    if (code == 'i') SendToCaller("\x1b[7m");
    if (code == 'n') SendToCaller("\x1b[0m");
  }
  if (code == 'b') LocalSetColour(fg + machine::kBlinking, bg);
  if (code == 'i') LocalSetColour(bg, fg);
  if (code == 'n') LocalSetColour(fg, bg);
}

void CheckCarrierAfterText() {
  if (LocalMode()) return;
  if (CallerGone()) Supervision.CarrierLost();
  Exit.CarrierLost = 0;
}

}  // namespace

void WriteCodedText(std::string_view text) {
  Supervision.RefreshStatus();
  std::size_t p = 0;
  while (p < text.size()) {
    if (text[p] != '@') {
      const std::size_t next = text.find('@', p);
      const std::size_t end = next == std::string_view::npos ? text.size() : next;
      WritePlainRun(text.substr(p, end - p));
      p = end;
    } else if (p + 1 < text.size() && text[p + 1] == 'X') {
      const char code = p + 2 < text.size() ? text[p + 2] : '\0';
      if (code == 'b' || code == 'i' || code == 'n') {
        AttributeCode(code);
        p += 3;
      } else {
        std::string sequence;
        SelectColour(sequence, HexDigit(text, p + 3), HexDigit(text, p + 2));
        SendToCaller(sequence);
        p += 4;
      }
    } else if (p + 1 < text.size() && text[p + 1] == '@') {
      p += 2;
    } else {
      const std::size_t q = text.find('@', p + 1);
      if (q == std::string_view::npos) {
        p += 2;
      } else {
        const std::string value = MacroValue(text.substr(p, q - p + 1));
        SendToCaller(value);
        LocalWrite(value, 0);
        p = q + 1;
      }
    }
  }
  CheckCarrierAfterText();
}

void PrintText(std::string_view text, int line_ends) {
  WriteCodedText(text);
  if (line_ends > 0) WriteLineEnds(line_ends);
}

void PrintInColour(std::string_view text, int beep, int line_ends, int colour) {
  std::string sequence;
  SelectColour(sequence, colour, Output.CurrentBackground);
  SendToCaller(sequence);
  if (Time.TimeCheckGuard != "N") {
    Caller.MinutesLeft = ComputeMinutesLeft();
    Supervision.TimeWarnings(Caller.MinutesLeft);
  } else {
    Time.TimeCheckGuard = "Y";
  }
  WriteCodedText(text);
  if (beep == 1) Bell();
  if (line_ends > 0) WriteLineEnds(line_ends);
}

}  // namespace kit
