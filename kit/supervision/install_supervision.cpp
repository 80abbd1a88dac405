/*
 * Fills the Supervision table with the functions that do the work, so callers need only the table;
 * a repeated call stores the same pointers.
 */
#include "kit/supervision/install_supervision.h"

#include "kit/state/supervision_hooks.h"
#include "kit/supervision/door_exit.h"
#include "kit/supervision/line_input.h"
#include "kit/supervision/status_line.h"
#include "kit/supervision/time_warnings.h"

namespace kit {

void InstallSupervision() {
  Supervision.RefreshStatus = DrawStatusLine;
  Supervision.TimeWarnings = TimeWarnings;
  Supervision.InputLine = InputLine;
  Supervision.CarrierLost = CarrierLostExit;
}

}  // namespace kit
