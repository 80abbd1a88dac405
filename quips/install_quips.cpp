/*
 * Empties the door's quips and colours through a reset function registered with the machine.
 */
#include "quips/install_quips.h"

#include "platform/machine/machine.h"
#include "quips/colour_settings.h"
#include "quips/quip_files.h"

namespace quips {

namespace {

void ResetQuipsState() {
  Quips = {};
  // The colours stay empty strings until LoadColourSettings fills them.
  Colours = {};
}

}  // namespace

void InstallQuips() { machine::RegisterReset(ResetQuipsState); }

}  // namespace quips
