/*
 * Builds the three lines of the title frame as text with colour codes inside, without printing
 * them. The board's name and the fixed title each pass through Decorate, which turns blanks into
 * pieces of the frame, and are then joined between branch characters. The colours are read at the
 * time of the call, so they must be loaded first.
 */
#include "quips/title_frame.h"

#include <string>

#include "quips/colour_settings.h"

namespace quips {

namespace {

constexpr char kLowerHalfBlock = static_cast<char>(220);
constexpr char kUpperHalfBlock = static_cast<char>(223);
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kBranchRight = static_cast<char>(195);
constexpr char kBranchUp = static_cast<char>(193);
constexpr char kBranchDown = static_cast<char>(194);
constexpr char kBranchLeft = static_cast<char>(180);

// Blanks become frame lines; the first character after a run of them takes the highlight
// again. after_blank carries over from one decorated text to the next.
std::string Decorate(const std::string& text, const std::string& highlight, bool& after_blank) {
  std::string decorated;
  for (const char c : text) {
    if (c == ' ') {
      decorated += Colours.FrameColour + kHorizontal;
      after_blank = true;
    } else {
      // A horizontal line character already in the text stays in the frame colour; the highlight
      // waits for the next other character.
      if (after_blank && c != kHorizontal) {
        decorated += highlight;
        after_blank = false;
      }
      decorated += c;
    }
  }
  return decorated;
}

}  // namespace

TitleFrame BuildTitleFrame(const std::string& board_name) {
  // Counts visible characters, not colour codes: three groups of three frame characters plus the
  // 17 of "Interesting Quips" make 26. A different title needs a different number here.
  const std::size_t width = board_name.size() + 26;
  bool after_blank = false;
  const std::string name = Decorate(board_name, Colours.BoardNameColour, after_blank);
  const std::string title = Decorate("Interesting Quips", Colours.TitleColour, after_blank);

  TitleFrame frame;
  frame.FrameTop = Colours.TopBarColour + " " + std::string(width, kLowerHalfBlock);
  frame.FrameBottom = Colours.BottomBarColour + " " + std::string(width, kUpperHalfBlock);
  frame.FrameTitle = " " + Colours.FrameColour + kBranchRight + kBranchUp + kHorizontal +
                     Colours.BoardNameColour + name + Colours.FrameColour + kBranchDown +
                     kHorizontal + kBranchUp + Colours.TitleColour + title + Colours.FrameColour +
                     kHorizontal + kBranchDown + kBranchLeft;
  return frame;
}

}  // namespace quips
