// The two prompts that wait for one key.
#include "kit/terminal/one_key_prompts.h"

#include <string_view>

#include "kit/basics/text_edits.h"
#include "kit/state/input_settings.h"
#include "kit/state/supervision_hooks.h"
#include "kit/state/text_utility_state.h"
#include "kit/terminal/output.h"
#include "platform/machine/text_colours.h"

namespace kit {

namespace {

// Shows the prompt, takes one key into Answer and leaves the line empty again; no line end.
void OneKeyPrompt(std::string_view prompt) {
  Input.SkipNextNewline = 1;
  PrintInColour(prompt, 0, 0, machine::kYellow);
  int single_key = -1;
  Supervision.InputLine("", 0, single_key, machine::kYellow);
}

}  // namespace

void MorePrompt() {
  OneKeyPrompt("More [@X0CY@X0E]es, [@X0CN@X0E]o, [@X0CC@X0E]ontinous? ");
  Input.Answer = UpperCase(Input.Answer);
  if (Input.Answer != "Y" && Input.Answer != "N" && Input.Answer != "C") Input.Answer = "Y";
  Utility.UtilityResult = Input.Answer;
  EraseToLineStart();
}

void PressAnyKey() {
  OneKeyPrompt("                         Press [@X0CANY KEY@X0E] to continue:");
  EraseToLineStart();
}

}  // namespace kit
