#pragma once

#include <string>

namespace kit {

// The kit's one way of writing a number: a blank before a value that is not negative ("-" when
// it is), no decimal point for whole values, no leading zero before a fraction (" .5"), and at
// most 7 significant digits for single precision, 16 for double, with an exponent beyond that.
std::string NumberText(double value, int significant_digits = 7);

// The same without the leading blank of a value that is not negative.
std::string NumberDigits(double value, int significant_digits = 7);

}  // namespace kit
