#pragma once

namespace kit {

// Installs the kit on the PC once, before the door starts: its shared state joins the resets
// every later power-on runs, and supervision goes under the output engine and the caller's line.
void InstallKit();

}  // namespace kit
