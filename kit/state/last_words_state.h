#pragma once

#include <string>

#include "platform/machine/text_colours.h"

namespace kit {

// The door's last lines (why it ended, the farewell) as the caller's window shows them, kept
// for the sysop's terminal, where they stay readable after the exit.
struct LastWordsState {
  bool Keeping = false;
  std::string Line;                  // the line being written, as shown
  std::string Colours;               // the colour each character of Line is shown in, one byte each
  int Colour = machine::kLightGrey;  // the caller window's foreground now
};

extern LastWordsState LastWords;

}  // namespace kit
