// Colour selection: the ANSI sequence a caller with graphics receives and the local attribute.
#include "kit/state/caller_record.h"
#include "kit/state/output_state.h"
#include "kit/terminal/output.h"
#include "platform/machine/text_colours.h"

namespace kit {

namespace {

// PC colours 0-7 to ANSI foreground parameters; other values pass unchanged.
int AnsiForeground(int colour) {
  return colour >= machine::kBlack && colour <= machine::kLightGrey
             ? 30 + machine::AnsiColourOf(colour)
             : colour;
}

}  // namespace

std::string AnsiColourSequence(int foreground, int background) {
  std::string intensity = "0";
  if (foreground > 7) {
    intensity = "1";
    foreground -= 8;
  }
  return "\x1b[" + intensity + ";" + std::to_string(AnsiForeground(foreground)) + ";" +
         std::to_string(AnsiForeground(background) + 10) + "m";
}

void SelectColour(std::string& sequence, int foreground, int background) {
  if (foreground == kKeepColour) return;
  sequence = AnsiColourSequence(foreground, background);
  LocalSetColour(foreground, background);
  if (Caller.GraphicsMode == 0) sequence.clear();
  Output.CurrentForeground = foreground;
  Output.CurrentBackground = background;
}

}  // namespace kit
