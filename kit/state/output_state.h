#pragma once

#include "support/video/door_windows.h"

namespace kit {

// The colours of the text now being written and the window that gets local output.
struct OutputState {
  int CurrentForeground = 0;
  int CurrentBackground = 0;
  int CurrentWindow = video::kCallerWindow;
};

extern OutputState Output;

}  // namespace kit
