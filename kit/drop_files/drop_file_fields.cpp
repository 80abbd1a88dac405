#include "kit/drop_files/drop_file_fields.h"

#include <cstdlib>

#include "kit/basics/number_text.h"

namespace kit {

namespace {

// Whole-number fields are written with every digit; float64 fields carry 16 significant digits.
constexpr int kWrittenDigits = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ValueText and LineText, which differ in whether an unquoted text ends at a comma.
std::string TextOfLine(std::string_view line, bool ends_at_comma) {
  std::size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  line.remove_prefix(start);
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    return std::string(line.substr(0, line.find('"')));
  }
  return TrimPadding(ends_at_comma ? line.substr(0, line.find(',')) : line);
}

}  // namespace

std::string_view LineOf(const std::vector<std::string>& lines, std::size_t number) {
  if (number == 0 || number > lines.size()) return {};
  return lines[number - 1];
}

std::string ValueText(std::string_view line) { return TextOfLine(line, true); }

std::string LineText(std::string_view line) { return TextOfLine(line, false); }

double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
  // Digits past the first kKeptDigits change nothing a field can hold; they only shift the
  // exponent, so a line of a million digits costs no more than a short one.
  constexpr std::size_t kKeptDigits = 40;
  std::size_t kept = 0;
  long shift = 0;
  bool digits = false;
  while (i < text.size() && IsDigit(text[i])) {
    digits = true;
    if (kept == 0 && text[i] == '0') {
      // leading zeros say nothing
    } else if (kept < kKeptDigits) {
      ++kept;
      number += text[i];
    } else {
      ++shift;
    }
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    // Past this many zeros after the point no double tells the number from 0.
    constexpr std::size_t kMaxLeadingZeros = 400;
    std::size_t zeros = 0;
    while (i < text.size() && IsDigit(text[i])) {
      digits = true;
      if (kept == 0 && text[i] == '0') {
        if (zeros++ < kMaxLeadingZeros) number += '0';
      } else if (kept < kKeptDigits) {
        ++kept;
        number += text[i];
      }
      ++i;
    }
  }
  if (!digits) return 0;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    bool negative = false;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) negative = text[j++] == '-';
    while (j < text.size() && IsDigit(text[j])) {
      if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
      ++j;
    }
    if (negative) exponent = -exponent;
  }
  number += "e" + std::to_string(exponent + shift);
  return std::strtod(number.c_str(), nullptr);
}

double ValueNumber(std::string_view line) { return LeadingNumber(ValueText(line)); }

int DigitAt(std::string_view text, std::size_t index) {
  return index < text.size() && IsDigit(text[index]) ? text[index] - '0' : 0;
}

std::string TrimPadding(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return std::string(text.substr(0, end));
}

void PutText(std::string& file, std::string_view text) {
  file.append(text);
  file.append("\r\n");
}

void PutName(std::string& file, std::string_view name, std::string_view board_line) {
  const std::size_t start = board_line.find_first_not_of(' ');
  const bool quoted = start != std::string_view::npos && board_line[start] == '"';
  PutText(file, quoted ? "\"" + std::string(name) + "\"" : std::string(name));
}

void PutNumber(std::string& file, double value) {
  file.append(NumberText(value, kWrittenDigits));
  file.append(" \r\n");
}

void PutLinesAfter(std::string& file, const std::vector<std::string>& lines,
                   std::size_t last_written) {
  for (std::size_t n = last_written + 1; n <= lines.size(); ++n) PutText(file, lines[n - 1]);
}

}  // namespace kit
