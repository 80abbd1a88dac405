#include "platform/dos/hang_up.h"

#include "platform/dos/program.h"
#include "platform/host/base/signals.h"
#include "platform/host/lines/attach_lines.h"

namespace dos {

namespace {

HangUpHandler hang_up_handler = nullptr;

}  // namespace

void SetHangUpHandler(HangUpHandler handler) { hang_up_handler = handler; }

void CheckHangUp() {
  // Taken, so the handler's own polling (the farewell, the drop-file write) does not re-enter it.
  if (host::TakePendingSignal() == 0) return;
  // A hang-up from outside is a dropped line: what the caller sent before still reaches the
  // program, and nothing more goes out to the caller.
  host::HangUpLines();
  if (hang_up_handler) {
    hang_up_handler();
  } else {
    EndProgram(0);
  }
}

}  // namespace dos
