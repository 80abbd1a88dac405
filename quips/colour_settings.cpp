#include "quips/colour_settings.h"

#include <array>
#include <string>

#include "kit/terminal/output.h"
#include "platform/dos/files.h"

namespace quips {

ColourSettings Colours;

namespace {

constexpr std::size_t kReservedBytes = 10;  // the file's first bytes carry no colour

}  // namespace

void LoadColourSettings() {
  std::array<std::string*, 7> settings = {
      &Colours.TopBarColour, &Colours.BottomBarColour, &Colours.FrameColour, &Colours.AccentColour,
      &Colours.TextColour,   &Colours.BoardNameColour, &Colours.TitleColour};
  const std::array<char, 7> defaults = {7, 8, 7, 5, 15, 15, 10};
  for (std::size_t i = 0; i < settings.size(); ++i) *settings[i] = std::string(1, defaults[i]);

  // A short file sets what it has; the settings it lacks keep their defaults.
  std::string bytes;
  const dos::DosError error =
      dos::ReadFile(kColourSettingsFile, bytes, kReservedBytes + settings.size());
  if (error == dos::DosError::kNone) {
    for (std::size_t i = 0; i < settings.size() && kReservedBytes + i < bytes.size(); ++i) {
      *settings[i] = std::string(1, bytes[kReservedBytes + i]);
    }
  } else if (const std::string refused = dos::ResolvePath(kColourSettingsFile).message;
             !refused.empty()) {
    kit::LocalNotice(refused);  // the defaults stand, and the sysop learns why
  }
  for (std::string* setting : settings) *setting = ColourCodeOf(*setting);
}

std::string ColourCodeOf(const std::string& setting) {
  const int value = setting.empty() ? 0 : static_cast<unsigned char>(setting[0]);
  std::string digits = std::to_string(value);
  // Values 10 to 15 become one hex digit: 7 gives "@X07", 10 gives "@X0A".
  if (value > 9 && value <= 15) digits = std::string(1, static_cast<char>('A' + value - 10));
  return "@X0" + digits;
}

}  // namespace quips
