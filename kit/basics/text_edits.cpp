/*
 * Pure text helpers that build a new string and leave their input alone.
 */
#include "kit/basics/text_edits.h"

namespace kit {

// Positions outside the text are clamped, not refused. Cutting 2 to 3 from "abcdef" joins "a" and
// "def".
std::string CutRange(std::string_view text, long first, long last) {
  const long size = static_cast<long>(text.size());
  std::string result;
  if (first > 1)
    result.append(text.substr(0, static_cast<std::size_t>(first - 1 < size ? first - 1 : size)));
  // The 1-based last is also the 0-based index of the first character kept after the cut.
  if (last < size) result.append(text.substr(static_cast<std::size_t>(last < 0 ? 0 : last)));
  return result;
}

std::string TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  // The explicit range keeps the result independent of the locale and leaves codes above 127
  // unchanged.
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return result;
}

}  // namespace kit
