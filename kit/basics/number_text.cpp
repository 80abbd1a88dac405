/*
 * Writes numbers as text by letting printf's G format choose between plain and exponent form, then
 * reshaping the result. NumberText only adds the leading blank to what NumberDigits returns.
 */
#include "kit/basics/number_text.h"

#include <cmath>
#include <cstdio>

namespace kit {

std::string NumberDigits(double value, int significant_digits) {
  if (std::isnan(value)) return "0";
  if (value == 0) return "0";
  const bool single = significant_digits <= 7;
  // Rounding to float first makes the digits those of the single precision value: 12345678 at 7
  // digits comes out as 1.234568E+07.
  if (single) value = static_cast<float>(value);
  char text[64];
  std::snprintf(text, sizeof text, "%.*G", significant_digits, value);
  std::string s = text;
  // The exponent is split off so that trimming zeros cannot touch it; otherwise 1.5E+10 would
  // shrink to 1.5E+1.
  std::string mantissa = s, exponent;
  if (const auto e = s.find('E'); e != std::string::npos) {
    mantissa = s.substr(0, e);
    exponent = s.substr(e);
    if (!single) exponent[0] = 'D';
  }
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  // A fraction is written without its leading zero: .5 and -.5.
  if (mantissa.rfind("0.", 0) == 0) mantissa.erase(0, 1);
  if (mantissa.rfind("-0.", 0) == 0) mantissa.erase(1, 1);
  return mantissa + exponent;
}

std::string NumberText(double value, int significant_digits) {
  std::string digits = NumberDigits(value, significant_digits);
  return digits[0] == '-' ? digits : " " + digits;
}

}  // namespace kit
