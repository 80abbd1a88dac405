// The command-driven text utility; the door itself asks only for MORE, PRES and NAME.
#include "kit/terminal/text_utility.h"

#include <string>

#include "kit/basics/file_exists.h"
#include "kit/basics/number_text.h"
#include "kit/basics/text_edits.h"
#include "kit/state/text_utility_state.h"
#include "kit/state/time_state.h"
#include "kit/terminal/one_key_prompts.h"
#include "support/dos/dos_helpers.h"

namespace kit {

namespace {

// Start-up's file check, as "Y" or "N".
std::string FileExistsAnswer(const std::string& name) {
  // Only -1 counts as found; any other value answers "N".
  int exists = 0;
  FileExists(name, exists);
  return exists == -1 ? "Y" : "N";
}

}  // namespace

// Works on the shared Utility fields through references, so the capitals given to the command
// remain after the call. An unknown command matches no branch and leaves UtilityResult as it was.
void TextUtility() {
  Utility.UtilityCommand = UpperCase(Utility.UtilityCommand);
  const std::string& command = Utility.UtilityCommand;
  const std::string& input = Utility.UtilityInput;
  std::string& result = Utility.UtilityResult;
  // Four letters are enough to choose most commands, and a shorter command simply gives a shorter
  // word. The two REVERSE commands have the same first four letters, so they are told apart by
  // their longer beginnings.
  const std::string word = command.substr(0, 4);

  if (command.starts_with("REVERSECHAR")) {
    // The helper changes its text in place, so it gets a copy and UtilityInput keeps the original.
    result = input;
    dos_helpers::ReverseText(result);
  } else if (command.starts_with("REVERSEBIT")) {
    // Every bit of every byte turned over.
    result = input;
    // The byte 0x41 becomes 0xBE, and a second run gives 0x41 back.
    dos_helpers::XorBytes(result, "\xFF");
  } else if (word == "LTRI") {
    result = WithoutLeadingBlanks(input);
  } else if (word == "RTRI") {
    result = WithoutTrailingBlanks(input);
  } else if (word == "UPPE") {
    result = UpperCase(input);
  } else if (word == "LOWE") {
    result = LowerCase(input);
  } else if (word == "DAYO") {
    int day = 0;
    dos_helpers::DayOfWeek(day);
    result = NumberText(day);
  } else if (word == "MORE") {
    // MorePrompt stores its answer in UtilityResult itself, so nothing is assigned here.
    MorePrompt();
  } else if (word == "PRES") {
    // Sets no result: the key pressed is of no interest.
    PressAnyKey();
  } else if (word == "EXIS") {
    result = FileExistsAnswer(input);
  } else if (word == "NAME") {
    result = NameCapitals(input);
  } else if (word == "CODE") {
    result = input;
    dos_helpers::KeyScramble(result, Time.TimeCheckGuard);
  }
}

}  // namespace kit
