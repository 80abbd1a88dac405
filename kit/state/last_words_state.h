#pragma once

#include <string>

#include "platform/machine/text_colours.h"

namespace kit {

// The door's last lines (why it ended, the farewell) as the local screen shows them, kept for
// the sysop's terminal, where they stay readable after the exit.
struct LastWordsState {
  bool Keeping = false;
  std::string Line;  // the line being written, as shown
  int LineColour = machine::kLightGrey;
  int Colour = machine::kLightGrey;  // the local foreground now
};

extern LastWordsState LastWords;

}  // namespace kit
