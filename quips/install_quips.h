#pragma once

namespace quips {

// Installs the door's own state on the PC, as the kit installs its own: the quips read and the
// colours join the resets every later power-on runs, so each power-on finds them as at program
// start. Installing again changes nothing.
void InstallQuips();

}  // namespace quips
