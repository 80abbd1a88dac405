#pragma once

#include <string>

namespace dos {

// The local keyboard without waiting: empty, one character, or character 0 and the scan code
// of an extended key. Takes what the console has read into the BIOS keyboard buffer.
std::string InKey();

}  // namespace dos
