#pragma once

#include <string>
#include <string_view>

#include "kit/state/last_words_state.h"

namespace kit {

// From here on every line the local screen gets is kept; later calls change nothing.
void StartLastWords();
// What the caller's window gets, as LocalWrite and LocalSetColour pass it on.
void NoteLocalText(std::string_view text);
void NoteLocalColour(int foreground);
// Keeps the line still being written; the door's exit calls it last.
void FinishLastWords();

}  // namespace kit
