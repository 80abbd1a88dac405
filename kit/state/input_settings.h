#pragma once

#include <string>

namespace kit {

// The line input loop's settings and its answer.
struct InputSettings {
  std::string Answer;
  std::string AllowedKeys;
  std::string AllKeys;
  int KeyboardTimeout = 0;
  std::string EchoMask;
  int KeyEchoOff = 0;
  int SkipNextNewline = 0;
  int InputColour = 0;
};

extern InputSettings Input;

}  // namespace kit
