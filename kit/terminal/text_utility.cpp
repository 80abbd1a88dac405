// The command-driven text utility; the door itself asks only for MORE, PRES and NAME.
#include <string>

#include "kit/basics/file_exists.h"
#include "kit/basics/number_text.h"
#include "kit/basics/text_edits.h"
#include "kit/state/text_utility_state.h"
#include "kit/state/time_state.h"
#include "kit/terminal/one_key_prompts.h"
#include "kit/terminal/prompts.h"
#include "support/dos/dos_helpers.h"

namespace kit {

namespace {

bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Capital after a start, ".", "'" or blank; every other capital made small. A hyphen starts no
// new capital.
std::string NameCapitals(std::string_view input) {
  std::string name = TrimBlanks(input);
  // A name left empty has no first character for the next line to test.
  if (name.empty()) return name;
  if (IsSmall(name[0])) name[0] = static_cast<char>(name[0] - 32);
  for (std::size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '.' || c == '\'' || c == ' ') {
      if (i + 1 < name.size() && IsSmall(name[i + 1]))
        name[i + 1] = static_cast<char>(name[i + 1] - 32);
      // Steps over the character after the separator, so the branch below cannot make a fresh
      // capital small: in "o'BRIEN" the B is skipped and RIEN is lowered, giving "O'Brien".
      ++i;
    } else if (IsCapital(c)) {
      name[i] = static_cast<char>(c + 32);
    }
  }
  return name;
}

std::string LowerCase(std::string text) {
  // Only A to Z change; accented letters and other bytes pass through as they are.
  for (char& c : text)
    if (IsCapital(c)) c = static_cast<char>(c + 32);
  return text;
}

std::string WithoutLeadingBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // Text that is empty or all blanks gives npos, a position at which substr would throw. Only the
  // space counts as a blank, so a leading tab stays.
  return first == std::string::npos ? "" : text.substr(first);
}

std::string WithoutTrailingBlanks(const std::string& text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string::npos ? "" : text.substr(0, last + 1);
}

// Start-up's file check, as "Y" or "N".
std::string FileExistsAnswer(const std::string& name) {
  int exists = 0;
  FileExists(name, exists);
  // FileExists reports a file as -1, so a test for 1 or for non-zero would not be the same.
  return exists == -1 ? "Y" : "N";
}

}  // namespace

void TextUtility() {
  // Changes the shared field itself, so the command stays in capitals after the call.
  Utility.UtilityCommand = UpperCase(Utility.UtilityCommand);
  const std::string& command = Utility.UtilityCommand;
  const std::string& input = Utility.UtilityInput;
  std::string& result = Utility.UtilityResult;
  // Four letters select most commands, so "UPPERCASE" and "uppe" act alike; a shorter command
  // gives a shorter word and matches nothing. An unknown command leaves UtilityResult as it was.
  const std::string word = command.substr(0, 4);

  // Both reversals begin with "REVE", so they need their longer names to be told apart.
  if (command.starts_with("REVERSECHAR")) {
    result = input;
    dos_helpers::ReverseText(result);
  } else if (command.starts_with("REVERSEBIT")) {
    // Every bit of every byte turned over.
    result = input;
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
    // MorePrompt stores its answer in UtilityResult itself.
    MorePrompt();
  } else if (word == "PRES") {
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
