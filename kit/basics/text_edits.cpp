/*
 * Returns edited copies of text and keeps no state. Letters are told by their ASCII codes, not by
 * the locale, so bytes above 127 pass through as they came. Name capitals build on the blank
 * trimming and the two letter tests.
 */
#include "kit/basics/text_edits.h"

namespace kit {

namespace {

bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// Keeps the two ends and joins them: "ABCDE" with 2 and 3 gives "A" + "DE". Positions outside the
// text are clamped; last must be at least first - 1, or the kept parts overlap.
std::string CutRange(std::string_view text, long first, long last) {
  const long size = static_cast<long>(text.size());
  std::string result;
  if (first > 1)
    result.append(text.substr(0, static_cast<std::size_t>(first - 1 < size ? first - 1 : size)));
  if (last < size) result.append(text.substr(static_cast<std::size_t>(last < 0 ? 0 : last)));
  return result;
}

std::string TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string WithoutLeadingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? "" : std::string(text.substr(first));
}

std::string WithoutTrailingBlanks(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (IsSmall(c)) c = static_cast<char>(c - 32);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (IsCapital(c)) c = static_cast<char>(c + 32);
  return result;
}

std::string NameCapitals(std::string_view text) {
  std::string name = TrimBlanks(text);
  if (name.empty()) return name;
  if (IsSmall(name[0])) name[0] = static_cast<char>(name[0] - 32);
  for (std::size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '.' || c == '\'' || c == ' ') {
      if (i + 1 < name.size() && IsSmall(name[i + 1]))
        name[i + 1] = static_cast<char>(name[i + 1] - 32);
      // Steps past the character just treated, which the next round would otherwise make small
      // again: "x.YZ" becomes "X.Yz".
      ++i;
    } else if (IsCapital(c)) {
      name[i] = static_cast<char>(c + 32);
    }
  }
  return name;
}

}  // namespace kit
