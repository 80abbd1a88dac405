#pragma once

#include <cstdint>

#include "support/video/video_state.h"

namespace video {

// The ANSI output routine: takes one ordinary character (controls are handled before it) and
// either consumes it as part of an escape sequence or stores it.
void InterpretAnsi(WindowRecord& window, std::uint8_t character);

}  // namespace video
