#pragma once

#include "platform/host/base/settings.h"

namespace host {

// Whether the terminal open on `descriptor` is one of the lines the settings put a caller on.
// The devices themselves are compared, not their names: /dev/stdin, /dev/fd/0,
// /proc/self/fd/0, /dev/tty and the terminal's own /dev/pts/N all lead to one device, and a
// terminal that carries a caller must never be the sysop's keyboard.
bool TerminalCarriesCaller(int descriptor, const HostSettings& settings);

// Whether two open descriptors lead to one device, however each was opened.
bool SameDevice(int a, int b);

}  // namespace host
