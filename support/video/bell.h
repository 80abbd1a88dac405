#pragma once

#include "support/video/video_state.h"

namespace video {

// Sounds BEL in the driver's bell mode.
void SoundBell(const WindowRecord& window);

}  // namespace video
