#pragma once

namespace host {

// The wait for the callers of the listen: lines, before the door starts. The sysop sees where
// it waits at once: on the local screen (and on an attached monitor's), or on standard error
// when the console is headless; the monitor lists the door as waiting for a caller. ESC or
// Ctrl-C at the local keyboard, or a signal, ends the wait: false, with a line kept for the
// sysop that no caller came. True once every listen: line has its caller, at once when there
// is none. Call after the lines are attached and the monitor server is open, before the
// machine thread starts.
bool WaitForCallers();

}  // namespace host
