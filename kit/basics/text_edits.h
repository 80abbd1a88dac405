#pragma once

#include <string>
#include <string_view>

namespace kit {

// The text without the characters from position first to last (1-based, both included).
std::string CutRange(std::string_view text, long first, long last);

// The text without leading and trailing blanks (code 32 only), or without the one or the other.
std::string TrimBlanks(std::string_view text);
std::string WithoutLeadingBlanks(std::string_view text);
std::string WithoutTrailingBlanks(std::string_view text);

// a-z to A-Z, or A-Z to a-z, nothing else.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Name capitals: the text without leading and trailing blanks, a capital at its start and after
// each ".", "'" or blank, every other capital made small. A hyphen starts no new capital:
// "AB.CD EF'GH-IJ" is "Ab.Cd Ef'Gh-ij".
std::string NameCapitals(std::string_view text);

}  // namespace kit
