#pragma once

#include <string>

namespace dos {

// Why COM port `com` (1-4) has no line behind it, in words for the sysop: the line's set-up
// failure, or the setting that would give it one. Empty when a line is attached.
std::string ComLineProblem(int com);

}  // namespace dos
