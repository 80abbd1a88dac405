#pragma once

#include <string>
#include <string_view>

namespace kit {

// The text without the characters from position first to last (1-based, both included).
std::string CutRange(std::string_view text, long first, long last);

// The text without leading and trailing blanks (code 32 only).
std::string TrimBlanks(std::string_view text);

// a-z to A-Z, nothing else.
std::string UpperCase(std::string_view text);

}  // namespace kit
