/*
 * Routes a hang-up from the host into the carrier-loss exit, after one optional hook.
 */
#include "kit/supervision/hang_up_exit.h"

#include "kit/supervision/door_exit.h"
#include "platform/dos/hang_up.h"

namespace kit {

namespace {

HangUpHook hang_up_hook = nullptr;

[[noreturn]] void HangUpExit() {
  if (hang_up_hook) hang_up_hook();
  CarrierLostExit();
}

}  // namespace

void InstallHangUpExit(HangUpHook on_hang_up) {
  // Stored before the handler is registered, so an immediate hang-up already finds it.
  hang_up_hook = on_hang_up;
  dos::SetHangUpHandler(HangUpExit);
}

}  // namespace kit
