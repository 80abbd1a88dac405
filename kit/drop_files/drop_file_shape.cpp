/*
 * Tests a text drop file's lines against the form a layout asks for and words the first mismatch.
 * The LineChecks constructor either sets problem, when the bytes hold no text, or splits them into
 * lines_. The checks then chain by returning the same object; those on single lines end in Holds,
 * which writes problem only while it is empty, so the earliest failure stands. A line the file
 * lacks reads as empty through LineOf, so no check needs a bounds test of its own.
 */
#include "kit/drop_files/drop_file_shape.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kit/drop_files/drop_file_fields.h"
#include "platform/dos/files.h"

namespace kit {

namespace {

// The length is given because a plain C string would end at its NUL, and a file of NUL bytes would
// then count as text.
constexpr std::string_view kNoText(" \r\n\0", 4);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole value that is a decimal number as the readers take one: a sign, digits, a fraction,
// an E or D exponent (the kit writes its own numbers so).
bool IsNumber(std::string_view value) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < value.size() && IsDigit(value[i])) ++i;
    return i > start;
  };
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
  bool any = digits();
  if (i < value.size() && value[i] == '.') {
    ++i;
    // digits() stands first so that it runs even after whole digits; swapped, "12.5" would stop
    // before the 5 and fail the last test.
    any = digits() || any;
  }
  if (!any) return false;
  if (i < value.size() &&
      (value[i] == 'E' || value[i] == 'e' || value[i] == 'D' || value[i] == 'd')) {
    ++i;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
    // "1E" fails here, though LeadingNumber would read it as 1.
    if (!digits()) return false;
  }
  return i == value.size();
}

// "COM" in any case, the port's digits, and a colon or none.
bool IsPort(std::string_view value) {
  if (value.size() < 4) return false;
  // Clearing bit 0x20 upper-cases a letter: 'c' (0x63) becomes 'C' (0x43).
  for (std::size_t i = 0; i < 3; ++i)
    if ((value[i] & ~0x20) != "COM"[i]) return false;
  std::size_t i = 3;
  while (i < value.size() && IsDigit(value[i])) ++i;
  if (i == 3) return false;
  return i == value.size() || (i + 1 == value.size() && value[i] == ':');
}

}  // namespace

LineChecks::LineChecks(std::string_view bytes) {
  if (bytes.empty()) {
    problem = "expected lines of text, found an empty file";
  } else if (bytes.find_first_not_of(kNoText) == std::string_view::npos) {
    problem = "expected lines of text, found only NUL bytes, blanks and line ends";
  } else {
    lines_ = dos::SplitLines(bytes);
  }
}

LineChecks& LineChecks::Count(std::size_t needed) {
  if (problem.empty() && lines_.size() < needed)
    problem = "expected " + std::to_string(needed) + " lines, found " +
              std::to_string(lines_.size()) + (lines_.size() == 1 ? " line" : " lines");
  return *this;
}

LineChecks& LineChecks::Port(std::size_t number, const char* example) {
  return Holds(number, IsPort(Value(number)), std::string("a port such as ") + example);
}

LineChecks& LineChecks::Numbers(std::initializer_list<std::size_t> numbers) {
  for (const std::size_t number : numbers) Holds(number, IsNumber(Value(number)), "a number");
  return *this;
}

LineChecks& LineChecks::OneOf(std::size_t number, std::initializer_list<std::string_view> words,
                              const char* what) {
  const std::string value = Value(number);
  bool found = false;
  for (const std::string_view word : words) found = found || value == word;
  return Holds(number, found, what);
}

LineChecks& LineChecks::BeginsWithDigit(std::size_t number, const char* what) {
  // The raw line is tested, not its Value, so a leading blank or quote fails.
  const std::string_view line = LineOf(lines_, number);
  return Holds(number, !line.empty() && IsDigit(line[0]), what);
}

std::string LineChecks::Value(std::size_t number) const {
  return ValueText(LineOf(lines_, number));
}

LineChecks& LineChecks::Holds(std::size_t number, bool holds, const std::string& what) {
  if (problem.empty() && !holds)
    problem = "expected " + what + " in line " + std::to_string(number);
  return *this;
}

}  // namespace kit
