/*
 * Hooks ResetKitState into the machine's resets, then has InstallSupervision do its part.
 */
#include "kit/startup/install_kit.h"

#include "kit/state/kit_state.h"
#include "kit/supervision/install_supervision.h"
#include "platform/machine/machine.h"

namespace kit {

void InstallKit() {
  machine::RegisterReset(ResetKitState);
  InstallSupervision();
}

}  // namespace kit
