#include "platform/dos/hang_up.h"

#include "platform/dos/program.h"
#include "platform/host/signals.h"

namespace dos {

namespace {

HangUpHandler hang_up_handler = nullptr;

}  // namespace

void SetHangUpHandler(HangUpHandler handler) { hang_up_handler = handler; }

void CheckHangUp() {
  // Taken, so the handler's own polling (the farewell, the drop-file write) does not re-enter it.
  if (host::TakePendingSignal() == 0) return;
  if (hang_up_handler) {
    hang_up_handler();
  } else {
    EndProgram(0);
  }
}

}  // namespace dos
