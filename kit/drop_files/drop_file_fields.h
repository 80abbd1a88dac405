#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// How the drop-file readers take values apart and how the rewrites put lines together.

// Line number of a drop file's lines (numbered from 1); a line the file does not have is empty.
std::string_view LineOf(const std::vector<std::string>& lines, std::size_t number);

// A line read as one value, for numbers and the words a line is compared with: leading
// blanks skipped; a quoted value runs to the next quote; otherwise the value ends at a comma
// (the next line is still the next value) and its trailing blanks and NUL padding go.
std::string ValueText(std::string_view line);

// A line read as a text field: as ValueText, but an unquoted text runs to the end of the line,
// commas included, so "Man, Digital" stays whole.
std::string LineText(std::string_view line);

// The decimal number at the start of a text (after blanks): sign, digits, fraction, an E or D
// exponent; 0 when there is none.
double LeadingNumber(std::string_view text);

// ValueText, then LeadingNumber.
double ValueNumber(std::string_view line);

// The number of the single character at position index (0-based) of a text, 0 past its end.
int DigitAt(std::string_view text, std::size_t index);

// The text without trailing blanks and NUL bytes, the padding boards put after names.
std::string TrimPadding(std::string_view text);

// A number stored in a whole-number field: rounded to nearest (halves to even), held to the
// field's range, so a board's out-of-range value never overflows.
template <typename T>
T StoreAs(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);
  if (rounded <= static_cast<double>(std::numeric_limits<T>::min()))
    return std::numeric_limits<T>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<T>::max()))
    return std::numeric_limits<T>::max();
  return static_cast<T>(rounded);
}

// One written line: the text and CR LF.
void PutText(std::string& file, std::string_view text);

// A name written back over the board's line: in quotes when the board wrote it in quotes, which
// reading it took away (a name with a comma may come so).
void PutName(std::string& file, std::string_view name, std::string_view board_line);

// One written number: a blank or "-", the digits, one blank, CR LF.
void PutNumber(std::string& file, double value);

// The board's lines after the layout's own (from last_written + 1 on), each as the board wrote
// it: what a board keeps there is its own, and no line shifts.
void PutLinesAfter(std::string& file, const std::vector<std::string>& lines,
                   std::size_t last_written);

// A whole-number field written back over the board's line. A number there outside the field's
// range (which the field holds as the nearest value it can) goes back as the board wrote it,
// the whole line, as long as the field still holds what was read from it.
template <typename T>
void PutWholeNumber(std::string& file, T value, std::string_view board_line) {
  const double board = std::nearbyint(ValueNumber(board_line));
  const bool outside = !(board >= static_cast<double>(std::numeric_limits<T>::min()) &&
                         board <= static_cast<double>(std::numeric_limits<T>::max()));
  if (outside && value == StoreAs<T>(board)) {
    PutText(file, board_line);
  } else {
    PutNumber(file, value);
  }
}

}  // namespace kit
