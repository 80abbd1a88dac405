/*
 * Rebuilds the line being written in the caller's window and hands it to the console, which keeps
 * it readable after the door ends. Characters and their colours go into two strings of equal
 * length, so one index serves both, and every change to one must be made to the other. A line feed
 * closes a line, and FinishLastWords closes the one still open.
 */
#include "kit/terminal/last_words.h"

#include <vector>

#include "platform/dos/console_io.h"

namespace kit {

namespace {

constexpr char kBackspace = 8;

// The line in pieces of one colour each, as the window showed them.
std::vector<dos::ColouredText> Pieces() {
  std::vector<dos::ColouredText> pieces;
  for (std::size_t i = 0; i < LastWords.Line.size(); ++i) {
    const int colour = LastWords.Colours[i];
    if (pieces.empty() || pieces.back().colour != colour) pieces.push_back({"", colour});
    pieces.back().text += LastWords.Line[i];
  }
  return pieces;
}

void KeepLine() {
  // A line that is empty or all blanks is dropped here, but still cleared.
  if (LastWords.Line.find_first_not_of(' ') != std::string::npos) dos::KeepOnConsole(Pieces());
  LastWords.Line.clear();
  LastWords.Colours.clear();
}

}  // namespace

void StartLastWords() { LastWords.Keeping = true; }

void NoteLocalText(std::string_view text) {
  if (!LastWords.Keeping) return;
  for (const char c : text) {
    if (c == '\n') {
      KeepLine();
    } else if (c == kBackspace) {
      if (!LastWords.Line.empty()) {
        LastWords.Line.pop_back();
        LastWords.Colours.pop_back();
      }
    } else if (static_cast<unsigned char>(c) >= 32) {
      LastWords.Line += c;
      LastWords.Colours += static_cast<char>(LastWords.Colour);
    }
    // CR, the bell and the other controls show nothing.
  }
}

// Only the low four bits stay, so a blinking 28 is noted as 12. The colour is noted even before
// keeping starts, so the first kept line has the right one.
void NoteLocalColour(int foreground) { LastWords.Colour = foreground & 15; }

void FinishLastWords() {
  if (LastWords.Keeping) KeepLine();
}

}  // namespace kit
