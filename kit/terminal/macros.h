#pragma once

#include <string>
#include <string_view>

namespace kit {

// The value of a macro token such as "@USER@" (both signs included); empty when it is none.
// Some macros act instead (clear the screen, beep, pause) and give an empty value.
std::string MacroValue(std::string_view token);

}  // namespace kit
