/*
 * Gathers local screen text into lines once keeping has started, and hands each finished line to
 * the console.
 */
#include "kit/terminal/last_words.h"

#include "platform/dos/console_io.h"

namespace kit {

namespace {

constexpr char kBackspace = 8;

void KeepLine() {
  // A line of nothing but blanks is not kept, yet it is cleared like the others.
  if (LastWords.Line.find_first_not_of(' ') != std::string::npos)
    dos::KeepOnConsole(LastWords.Line, LastWords.LineColour);
  LastWords.Line.clear();
}

}  // namespace

void StartLastWords() { LastWords.Keeping = true; }

void NoteLocalText(std::string_view text) {
  if (!LastWords.Keeping) return;
  for (const char c : text) {
    if (c == '\n') {
      KeepLine();
    } else if (c == kBackspace) {
      if (!LastWords.Line.empty()) LastWords.Line.pop_back();
    } else if (static_cast<unsigned char>(c) >= 32) {
      // The first character fixes the colour of the whole line.
      if (LastWords.Line.empty()) LastWords.LineColour = LastWords.Colour;
      LastWords.Line += c;
    }
    // CR, the bell and the other controls show nothing.
  }
}

// Noted even before keeping starts, so the first line kept has its colour; 23 becomes 7.
void NoteLocalColour(int foreground) { LastWords.Colour = foreground & 15; }

void FinishLastWords() {
  if (LastWords.Keeping) KeepLine();
}

}  // namespace kit
