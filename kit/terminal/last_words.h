#pragma once

#include <string>
#include <string_view>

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

// From here on every line the local screen gets is kept; later calls change nothing.
void StartLastWords();
// What the local screen gets, as LocalWrite and LocalSetColour pass it on.
void NoteLocalText(std::string_view text);
void NoteLocalColour(int foreground);
// Keeps the line still being written; the door's exit calls it last.
void FinishLastWords();

}  // namespace kit
