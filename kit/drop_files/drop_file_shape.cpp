#include "kit/drop_files/drop_file_shape.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/drop_files/drop_file_fields.h"
#include "kit/drop_files/pcboard_sys.h"
#include "platform/dos/files.h"

namespace kit {

namespace {

constexpr std::string_view kNoText(" \r\n\0", 4);

// A flag text at bytes 0-7 of the record: "-1", or a 0 with a blank or NUL before or after it.
bool IsFlagText(std::string_view two) {
  if (two == "-1") return true;
  const bool padding_first = two[0] == ' ' || two[0] == '\0';
  const bool padding_last = two[1] == ' ' || two[1] == '\0';
  return (padding_first && two[1] == '0') || (two[0] == '0' && padding_last);
}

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
    any = digits() || any;
  }
  if (!any) return false;
  if (i < value.size() &&
      (value[i] == 'E' || value[i] == 'e' || value[i] == 'D' || value[i] == 'd')) {
    ++i;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
    if (!digits()) return false;
  }
  return i == value.size();
}

// "COM" in any case, the port's digits, and a colon or none.
bool IsPort(std::string_view value) {
  if (value.size() < 4) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if ((value[i] & ~0x20) != "COM"[i]) return false;
  std::size_t i = 3;
  while (i < value.size() && IsDigit(value[i])) ++i;
  if (i == 3) return false;
  return i == value.size() || (i + 1 == value.size() && value[i] == ':');
}

// The checks of a text layout's lines, in order; after the first that fails the rest do
// nothing, so problem says what failed first.
class LineChecks {
 public:
  explicit LineChecks(std::string_view bytes) {
    if (bytes.empty()) {
      problem = "expected lines of text, found an empty file";
    } else if (bytes.find_first_not_of(kNoText) == std::string_view::npos) {
      problem = "expected lines of text, found only NUL bytes, blanks and line ends";
    } else {
      lines_ = dos::SplitLines(bytes);
    }
  }

  LineChecks& Count(std::size_t needed) {
    if (problem.empty() && lines_.size() < needed)
      problem = "expected " + std::to_string(needed) + " lines, found " +
                std::to_string(lines_.size()) + (lines_.size() == 1 ? " line" : " lines");
    return *this;
  }
  LineChecks& Port(std::size_t number, const char* example) {
    return Holds(number, IsPort(Value(number)), std::string("a port such as ") + example);
  }
  LineChecks& Numbers(std::initializer_list<std::size_t> numbers) {
    for (const std::size_t number : numbers) Holds(number, IsNumber(Value(number)), "a number");
    return *this;
  }
  // The line's value is one of the words, exactly.
  LineChecks& OneOf(std::size_t number, std::initializer_list<std::string_view> words,
                    const char* what) {
    const std::string value = Value(number);
    bool found = false;
    for (const std::string_view word : words) found = found || value == word;
    return Holds(number, found, what);
  }
  // The line begins with a digit (no blank before it).
  LineChecks& BeginsWithDigit(std::size_t number, const char* what) {
    const std::string_view line = LineOf(lines_, number);
    return Holds(number, !line.empty() && IsDigit(line[0]), what);
  }

  std::string problem;

 private:
  std::string Value(std::size_t number) const { return ValueText(LineOf(lines_, number)); }
  LineChecks& Holds(std::size_t number, bool holds, const std::string& what) {
    if (problem.empty() && !holds)
      problem = "expected " + what + " in line " + std::to_string(number);
    return *this;
  }

  std::vector<std::string> lines_;
};

}  // namespace

std::string PcbRecordProblem(std::string_view bytes) {
  if (bytes.size() < kPcbRecordSize)
    return "expected a 128-byte record, found " + std::to_string(bytes.size()) + " bytes";
  for (std::size_t at = 0; at < 8; at += 2)
    if (!IsFlagText(bytes.substr(at, 2)))
      return "expected a 128-byte record beginning with four flags (-1 or 0)";
  if (std::string_view(" NX\0", 4).find(bytes[8]) == std::string_view::npos)
    return "expected a 128-byte record with N, X or a blank after its four flags";
  return "";
}

std::string DoorSysProblem(std::string_view bytes) {
  return LineChecks(bytes)
      .Count(31)
      .Port(1, "COM1:")
      .Numbers({4})
      .OneOf(6, {"Y", "N"}, "Y or N")
      .OneOf(7, {"Y", "N"}, "Y or N")
      .OneOf(8, {"Y", "N"}, "Y or N")
      .OneOf(9, {"Y", "N"}, "Y or N")
      .problem;
}

std::string CallInfoProblem(std::string_view bytes) {
  return LineChecks(bytes)
      .Count(29)
      .Numbers({4})
      .OneOf(6, {"COLOR", "MONO"}, "COLOR or MONO")
      .OneOf(28, {"LOCAL", "REMOTE"}, "LOCAL or REMOTE")
      .problem;
}

std::string DorInfoProblem(std::string_view bytes) {
  // The reader takes the rate from before the rate line's first blank.
  return LineChecks(bytes)
      .Count(12)
      .Port(4, "COM1")
      .BeginsWithDigit(5, "the rate (38400 BAUD,N,8,1 or 38400)")
      .Numbers({10, 11, 12})
      .problem;
}

std::string Door32SysProblem(std::string_view bytes) {
  return LineChecks(bytes)
      .Count(10)
      .OneOf(1, {"0", "1", "2"}, "the comm type 0, 1 or 2")
      .Numbers({2, 3})
      .problem;
}

}  // namespace kit
