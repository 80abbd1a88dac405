/*
 * Runs a window's output through a small state machine, one character per call. The state and the
 * parameters live in the window record, so a sequence may be split between writes. After ESC and
 * '[', ReadSequence gathers numbers until a command character arrives, and RunCommand then moves
 * the cursor, erases, or changes the attribute or wrapping. Ordinary characters and unknown
 * commands go to StoreCharacter.
 */
#include "support/video/ansi_interpreter.h"

#include "platform/machine/text_colours.h"
#include "support/video/window_output.h"

namespace video {

namespace {

// Fields of the attribute byte: bits 0-2 foreground, bit 3 bright, bits 4-6 background, bit 7
// blink.
constexpr std::uint8_t kBright = 0x08;
constexpr std::uint8_t kBlink = 0x80;
constexpr std::uint8_t kForeground = 0x07;
constexpr std::uint8_t kBackground = 0x70;

// parameter_count_ is the index of the last number, not how many there are: in ESC[5;3A it is 1,
// and the cursor moves up 3.
std::uint16_t LastParameter(const WindowRecord& window) {
  return window.escape_parameters_[window.parameter_count_];
}

// A cursor count: zero means one.
int Count(std::uint16_t parameter) { return parameter == 0 ? 1 : parameter; }

std::uint8_t ApplyAttributeParameter(std::uint8_t attribute, std::uint16_t parameter) {
  switch (parameter) {
    case 0:
      return kDefaultAttribute;
    case 1:
      return attribute | kBright;
    case 2:
      return attribute & ~kBright;
    case 4:
      return (attribute & ~kForeground) | 1;
    case 5:
      return attribute | kBlink;
    case 7:
      // Foreground and background change places while bright and blink stay put: 1Fh becomes 08h |
      // 70h | 01h = 79h.
      return (attribute & (kBright | kBlink)) | ((attribute & kForeground) << 4) |
             ((attribute & kBackground) >> 4);
    case 8:
      return 0;
    default:
      break;
  }
  // ANSI and the PC number colours differently (red is 1 in one, 4 in the other), hence the
  // conversion.
  if (parameter >= 30 && parameter <= 37)
    return (attribute & ~kForeground) | machine::PcColourOf(parameter - 30);
  if (parameter >= 40 && parameter <= 47)
    return (attribute & ~kBackground) | (machine::PcColourOf(parameter - 40) << 4);
  return attribute;
}

void SetAttributes(WindowRecord& window) {
  std::uint8_t attribute = window.attribute_;
  // The last index is included, so ESC[m still applies its single zero and restores the default
  // attribute.
  for (int i = 0; i <= window.parameter_count_; ++i)
    attribute = ApplyAttributeParameter(attribute, window.escape_parameters_[i]);
  window.attribute_ = attribute;
}

void RunCommand(WindowRecord& window, std::uint8_t command) {
  const int row = window.cursor_row_;
  const int column = window.cursor_column_;
  switch (command) {
    case 'A':
      MoveCursorClamped(window, row - Count(LastParameter(window)), column);
      break;
    case 'B':
      MoveCursorClamped(window, row + Count(LastParameter(window)), column);
      break;
    case 'C':
      MoveCursorClamped(window, row, column + Count(LastParameter(window)));
      break;
    case 'D':
      MoveCursorClamped(window, row, column - Count(LastParameter(window)));
      break;
    case 'H':
    case 'f':
      // Positions arrive counted from one: ESC[5;10H goes to row 4, column 9, and ESC[H to the top
      // left.
      MoveCursorClamped(window, Count(window.escape_parameters_[0]) - 1,
                        Count(window.escape_parameters_[1]) - 1);
      break;
    case 's':
      window.saved_cursor_ = static_cast<std::uint16_t>((row << 8) | column);
      break;
    case 'u':
      // Clamped: a cursor saved before the window moved (or never saved) stays inside it.
      MoveCursorClamped(window, window.saved_cursor_ >> 8, window.saved_cursor_ & 0xFF);
      break;
    case 'J':
      // With another parameter, or none, the letter J itself is stored.
      if (LastParameter(window) == 2) {
        ClearInside(window);
      } else {
        StoreCharacter(window, command);
      }
      break;
    case 'K':
      EraseToRightEdge(window);
      break;
    case 'h':
      if (LastParameter(window) == 7) window.word_wrap_ = 1;
      break;
    case 'l':
      window.word_wrap_ = 0;
      break;
    case 'm':
      SetAttributes(window);
      break;
    default:
      StoreCharacter(window, command);
      break;
  }
}

void ReadSequence(WindowRecord& window, std::uint8_t character) {
  if (character >= '0' && character <= '9') {
    // Only the low byte of the number so far is carried into the next digit.
    std::uint16_t& parameter = window.escape_parameters_[window.parameter_count_];
    // The mask keeps the result within 16 bits: 300 followed by a 5 gives 44 * 10 + 5 = 445.
    parameter = static_cast<std::uint16_t>((parameter & 0xFF) * 10 + (character - '0'));
  } else if (character == ';') {
    // The index stops at the last slot, so digits after further separators run on into that slot's
    // number.
    if (window.parameter_count_ < kParameterSlots - 1) ++window.parameter_count_;
  } else if (character != '=') {
    window.escape_state_ = EscapeState::kNormal;
    RunCommand(window, character);
  }
}

}  // namespace

void InterpretAnsi(WindowRecord& window, std::uint8_t character) {
  switch (window.escape_state_) {
    case EscapeState::kNormal:
      if (character == kEscape) {
        window.escape_state_ = EscapeState::kAfterEscape;
        window.escape_parameters_ = {};
        window.parameter_count_ = 0;
      } else {
        StoreCharacter(window, character);
      }
      break;
    case EscapeState::kAfterEscape:
      if (character == '[') {
        window.escape_state_ = EscapeState::kInSequence;
      } else {
        // The ESC is dropped, and the character after it is stored, even if it is another ESC.
        window.escape_state_ = EscapeState::kNormal;
        StoreCharacter(window, character);
      }
      break;
    case EscapeState::kInSequence:
      ReadSequence(window, character);
      break;
  }
}

}  // namespace video
