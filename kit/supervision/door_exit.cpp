// The door's one way out: the farewell, the drop file written back, the port let go.
#include "kit/supervision/door_exit.h"

#include "kit/basics/text_edits.h"
#include "kit/drop_files/write_back.h"
#include "kit/state/caller_record.h"
#include "kit/state/door_settings.h"
#include "kit/state/exit_state.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/last_words.h"
#include "kit/terminal/output.h"
#include "platform/dos/program.h"
#include "platform/machine/text_colours.h"
#include "support/dos/dos_helpers.h"
#include "support/serial/serial_driver.h"

namespace kit {

namespace {

void StandardFarewell() {
  PrintInColour("Closing Door ", 0, 0, machine::kLightGreen);
  for (int i = 0; i < 3; ++i) {
    PauseSeconds(1);
    PrintInColour(". ", 0, 0, machine::kLightMagenta);
  }
  PrintInColour("@X0CClick!", 0, 1, machine::kLightRed);
  PrintInColour("@X0EReturning you to @BOARDNAME@ @X0D. . . @X0FPlease wait @X0D. . .", 0, 1,
                machine::kYellow);
}

void CustomFarewell() {
  if (Exit.ExitColour1 == 0 || Exit.ExitColour1 > machine::kWhite)
    Exit.ExitColour1 = machine::kLightGreen;
  if (Exit.ExitColour2 == 0 || Exit.ExitColour2 > machine::kWhite)
    Exit.ExitColour2 = machine::kLightMagenta;
  PrintInColour(Exit.ExitLine1, 0, 1, Exit.ExitColour1);
  PrintInColour(Exit.ExitLine2, 0, 1, Exit.ExitColour2);
}

// Closing the port drops whatever the transmit ring still holds, and with it the farewell: it
// drains first, while the caller is there to get it and it keeps moving (a ring held this long
// by flow control is held for good).
constexpr long kDrainStallSeconds = 10;

}  // namespace

[[noreturn]] void CloseDoor() {
  StartLastWords();
  if (TrimBlanks(Exit.ExitLine1).empty()) {
    StandardFarewell();
  } else {
    CustomFarewell();
  }
  WriteBackDropFile();
  if (Settings.NetworkMode == 1) dos_helpers::SetShareRetry(3, 1);
  if (!LocalMode()) {
    WaitForTransmitRoom(serial::kRingSize, kDrainStallSeconds);
    int status = 0;
    serial::ComCtsFlowOff(Caller.ComPort, status);
    serial::ComClose(Caller.ComPort, status);
  }
  FinishLastWords();
  dos::EndProgram(0);
}

[[noreturn]] void CarrierLostExit() {
  StartLastWords();
  LocalSetColour(machine::kLightRed, machine::kBlack);
  LocalWrite("", 1);
  LocalWrite("Carrier Dropped...", 1);
  Exit.CarrierLost = 1;
  Caller.PortSpeed = 1;
  CloseDoor();
}

}  // namespace kit
