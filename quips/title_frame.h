#pragma once

#include <string>

namespace quips {

// The three lines of the title frame around the board's name and "Interesting Quips".
struct TitleFrame {
  std::string FrameTop;
  std::string FrameTitle;
  std::string FrameBottom;
};

// Built from the loaded colours (colour codes) and the board's name as configured.
TitleFrame BuildTitleFrame(const std::string& board_name);

}  // namespace quips
