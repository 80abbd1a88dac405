#pragma once

#include "kit/entry/door_entry.h"

namespace quips {

// The door as the kit's entry knows it: its name (quips, quips-monitor, quips-ports.trace), its
// version and build, and its part of `quips --help`.
extern const kit::DoorIdentity kQuipsDoor;

}  // namespace quips
