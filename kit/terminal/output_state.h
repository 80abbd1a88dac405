#pragma once

namespace kit {

// The colours of the text now being written and the window that gets local output.
struct OutputState {
  int CurrentForeground = 0;
  int CurrentBackground = 0;
  int CurrentWindow = 1;
};

extern OutputState Output;

}  // namespace kit
