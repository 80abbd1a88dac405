// The macro table: caller data by name, and the macros that act where they stand.
#include "kit/terminal/macros.h"

#include <cmath>

#include "kit/basics/number_text.h"
#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "kit/state/text_utility_state.h"
#include "kit/terminal/output.h"
#include "kit/terminal/prompts.h"
#include "kit/terminal/text_utility.h"
#include "platform/dos/clock.h"

namespace kit {

namespace {

// Whole numbers and the board's float64 fields are written with every digit they have.
constexpr int kDigits = 16;

// Every numeric macro goes through here, so they share one format.
std::string Number(double value) { return NumberText(value, kDigits); }

// Runs one text-utility command; its variables stay as the command leaves them.
std::string RunUtility(const char* command) {
  // The command is a shared field that TextUtility also rewrites in capitals. The result is read
  // back from UtilityResult, so a command that sets none returns what an earlier one left there.
  Utility.UtilityCommand = command;
  TextUtility();
  return Utility.UtilityResult;
}

}  // namespace

// Tokens are compared exactly, capitals and both signs included. An unknown token falls through to
// the empty value, so WriteCodedText shows nothing in its place.
std::string MacroValue(std::string_view token) {
  const CallerRecord& c = Caller;
  if (token == "@BYTESLEFT@") return Number(c.BytesLeft);
  if (token == "@BYTELIMIT@") return Number(c.DownloadLimit);
  if (token == "@CITY@") return c.City.str();
  if (token == "@DATAPHONE@") return c.DataPhone.str();
  if (token == "@DLBYTES@") return Number(c.DownloadTotal);
  if (token == "@DLFILES@") return Number(c.FilesDownloaded);
  if (token == "@EXPDATE@") return c.ExpDate.str();
  if (token == "@FIRST@") {
    // NAME works on UtilityInput, so the name has to be stored there before the command runs.
    Utility.UtilityInput = c.FirstName;
    return RunUtility("NAME");
  }
  if (token == "@FIRSTU@") return c.FirstName;
  if (token == "@HOMEPHONE@") return c.HomePhone.str();
  // Only whole kilobytes count: 2047 bytes left give 1.
  if (token == "@KBLEFT@") return Number(std::floor(c.BytesLeft / 1024));
  if (token == "@LASTDATEON@") return c.LastDateOn.str();
  if (token == "@LASTTIMEON@") return c.LastTimeOn.str();
  // Worked out at the moment the macro is met, not taken from the stored MinutesLeft.
  if (token == "@MINLEFT@" || token == "@TIMELEFT@") return Number(ComputeMinutesLeft());
  if (token == "@NUMTIMESON@") return Number(c.TimesOn);
  if (token == "@SECURITY@") return Number(c.SecurityLevel);
  if (token == "@UPBYTES@") return Number(c.UploadTotal);
  if (token == "@UPFILES@") return Number(c.FilesUploaded);
  if (token == "@USER@") return c.UserName;
  if (token == "@BOARDNAME@") return c.BoardName;
  if (token == "@NODE@") return Number(c.NodeNumber);
  if (token == "@SYSDATE@") return dos::DateText();
  // Cuts the seconds off: "14:05:09" becomes "14:05".
  if (token == "@SYSTIME@") return dos::TimeText().substr(0, 5);
  if (token == "@BEEP@") {
    // From here on the macros write to the screens during the call. WriteCodedText has already
    // sent the text before the token, so the effect falls in its right place.
    Bell();
  } else if (token == "@CLS@") {
    ClearScreen();
  } else if (token == "@MORE@") {
    // The returned answer is not passed on, or it would be printed in the text; it remains in
    // Answer and UtilityResult.
    RunUtility("MORE");
  } else if (token == "@WAIT@") {
    RunUtility("PRES");
  }
  return "";
}

}  // namespace kit
