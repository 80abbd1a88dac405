#pragma once

#include <chrono>

namespace host {

// The program thread's one blocking wait: it sleeps in poll() until the console's input, a
// watched descriptor (a caller line's) turns readable, the wake-up eventfd fires (a signal, or
// WakeEventWait from another thread), or the timeout passes. Returns false on the timeout.
bool WaitForEvent(std::chrono::milliseconds timeout);
// Whether the last wait found this watched descriptor readable (or closed), so its owner
// looks at it only then.
bool ReadyInLastWait(int descriptor);

// Descriptors that end the wait when readable; watching one twice counts once.
void WatchDescriptor(int descriptor);
void UnwatchDescriptor(int descriptor);

// Ends the current or the next wait. From any thread, and from a signal handler once
// PrepareEventWait has run.
void WakeEventWait();
void PrepareEventWait();

}  // namespace host
