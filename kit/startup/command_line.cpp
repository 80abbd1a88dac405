#include "kit/startup/command_line.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

#include "kit/basics/text_edits.h"
#include "kit/drop_files/drop_file_layouts.h"

namespace kit {

namespace {

// Removes keyword from text when it occurs; true when it did.
bool TakeKeyword(std::string& text, std::string_view keyword) {
  const std::size_t q = text.find(keyword);
  if (q == std::string::npos) return false;
  text = CutRange(text, static_cast<long>(q) + 1, static_cast<long>(q + keyword.size()));
  return true;
}

// Removes the token that starts with keyword, through the blank after it (or to the end), and
// hands back the part from value_offset characters into the token up to that blank.
bool TakeToken(std::string& text, std::string_view keyword, std::size_t value_offset,
               std::string& value) {
  const std::size_t q = text.find(keyword);
  if (q == std::string::npos) return false;
  const std::size_t b = text.find(' ', q + value_offset);
  const std::size_t end = b == std::string::npos ? text.size() : b;
  value = text.substr(q + value_offset, end - q - value_offset);
  text =
      CutRange(text, static_cast<long>(q) + 1,
               b == std::string::npos ? static_cast<long>(text.size()) : static_cast<long>(b) + 1);
  return true;
}

// The number a text begins with, rounded to a whole number: optional sign, digits, a decimal
// point and an exponent ("1.5E3" is 1500). 0 when it begins with no number or the number does
// not fit a 32-bit rate.
std::int32_t LeadingWholeNumber(std::string_view text) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::string number;
  const auto take_digits = [&](std::string& into) {
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') into += text[i++], any = true;
    return any;
  };
  bool digits = take_digits(number);
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    digits = take_digits(number) || digits;
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'D')) {
    std::string exponent = "e";
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent += text[i++];
    if (take_digits(exponent)) number += exponent;
  }
  // from_chars, not strtod: the console may have switched the locale's decimal point.
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc()) return 0;
  value = std::nearbyint(negative ? -value : value);
  if (!(value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()))
    return 0;
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::string NormaliseCommandLine(std::string_view tail) {
  const std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  tail.remove_prefix(start);
  return UpperCase(tail.substr(0, tail.find('\r')));
}

CommandLine ParseCommandLine(std::string_view normalised) {
  CommandLine line;
  std::string text(normalised);
  const std::size_t p = text.find(' ');
  line.ConfigurationName = text.substr(0, p);
  text = p == std::string::npos ? "" : CutRange(text, 1, static_cast<long>(p) + 1);

  CommandKeywords& k = line.Keywords;
  TakeToken(text, "IRQ=", 0, k.IrqOverride);
  TakeToken(text, "ADDR=&H", 0, k.AddressOverride);
  k.Ps2 = TakeKeyword(text, "PS2");
  std::string rate;
  if (TakeToken(text, "LOCKED:", 7, rate)) k.LockedRate = LeadingWholeNumber(rate);
  // In the table's order, so that the last row's keyword found wins.
  for (const DropFileLayout& layout : DropFileLayouts())
    if (!layout.keyword.empty() && TakeKeyword(text, layout.keyword)) k.DropFileType = layout.type;
  k.Network = TakeKeyword(text, "NETWORK");
  k.Rest = TrimBlanks(text);
  return line;
}

}  // namespace kit
