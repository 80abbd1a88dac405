/*
 * Stands in for a drop-file reader on local runs, filling Caller from fixed values and up to two
 * console questions. The LOCAL2 type skips both questions.
 */
#include "kit/startup/local_log_on.h"

#include <string>

#include "kit/basics/text_edits.h"
#include "kit/drop_files/reader_begin_finish.h"
#include "kit/state/caller_record.h"
#include "platform/dos/console_io.h"
#include "platform/machine/text_colours.h"

namespace kit {

namespace {

std::string Ask(const char* question, int colour) {
  dos::ConsoleColour(colour, machine::kBlack);
  dos::ConsoleWrite(question);
  dos::ConsoleWrite("? ");
  return dos::ConsoleReadLine();
}

}  // namespace

void LocalLogOn() {
  const bool sysop = Caller.DropFileType == "LOCAL2";

  BeginReader();
  Caller.PortSpeed = 1;
  Caller.Password = kLocalPassword;
  Caller.MemorizedMessage = 0;
  Caller.DownloadLimit = 999;
  Caller.UserRecordNumber = 0;

  dos::ConsoleClear();
  // The sysop's name is ready only because BeginReader has already joined it from the configured
  // first and last names.
  Caller.UserName =
      sysop ? Caller.SysopName : Ask("Please enter your full complete name", machine::kYellow);
  Caller.UserName = UpperCase(Caller.UserName);
  const std::string answer =
      sysop ? "Y" : Ask("Do you want ANSI graphics (Y/N)", machine::kLightGreen);
  // Only the first character counts, in either case: "yes" gives 1, while an empty answer gives 0.
  Caller.GraphicsMode = UpperCase(answer.substr(0, 1)) == "Y" ? 1 : 0;
  Caller.TimeAllowed = 500;
  Caller.ComPort = 0;

  Caller.PageBellOn = -1;
  Caller.CallerAlarmOn = -1;
  Caller.DisplayOn = 0;
  Caller.PrinterOn = 0;
  Caller.NodeNumber = 1;
  Caller.ConferenceNumber = 0;
  // FirstName from the upper-cased name; no port, since PortSpeed is 1.
  FinishReader("", "");
}

}  // namespace kit
