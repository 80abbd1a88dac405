#include "kit/supervision/hang_up_exit.h"

#include "kit/state/caller_record.h"
#include "kit/state/exit_state.h"
#include "kit/supervision/door_exit.h"
#include "platform/dos/hang_up.h"
#include "support/serial/serial_driver.h"

namespace kit {

namespace {

HangUpHook hang_up_hook = nullptr;

// Whether the caller is on a port the driver has open: not a local call, nor a signal that came
// before the port was opened.
bool OnOpenPort() {
  if (LocalMode()) return false;
  int bits[8] = {};
  int status = 0;
  serial::ComModemBits(Caller.ComPort, bits, status);
  return status == 0;
}

void HangUpExit() {
  if (hang_up_hook) hang_up_hook();
  // DOS has hung the caller's line up, and the keys it brought in before the signal are the
  // caller's last words: they are taken as after a dropped line, and the carrier test that finds
  // none left ends the visit.
  if (OnOpenPort()) {
    Exit.HungUp = true;
    return;
  }
  CarrierLostExit();
}

}  // namespace

void InstallHangUpExit(HangUpHook on_hang_up) {
  // Stored before the handler is registered, so an immediate hang-up already finds it.
  hang_up_hook = on_hang_up;
  dos::SetHangUpHandler(HangUpExit);
}

}  // namespace kit
