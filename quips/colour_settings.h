#pragma once

#include <string>

namespace quips {

// The door's seven colours, as colour codes ("@X0" and the colour) once loaded.
struct ColourSettings {
  std::string TopBarColour;
  std::string BottomBarColour;
  std::string FrameColour;
  std::string AccentColour;
  std::string TextColour;
  std::string BoardNameColour;
  std::string TitleColour;
};

extern ColourSettings Colours;

inline constexpr const char* kColourSettingsFile = "qv-quips.dat";

// The defaults, then the bytes of the colour settings file where it has them.
void LoadColourSettings();

// The colour code of a one-character setting whose character code is the colour number.
std::string ColourCodeOf(const std::string& setting);

}  // namespace quips
