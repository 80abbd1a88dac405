#pragma once

#include <termios.h>

#include <string_view>

namespace host {

// SIGINT, SIGTERM and SIGHUP end the door the way a lost carrier does: the handler only notes
// the signal and wakes the event wait, and the DOS runtime polls for it. Any further signal
// after the first means the orderly end is not getting there: the terminal is restored with
// async-signal-safe calls and the process leaves at once with exit code 0.
void InstallSignalHandlers();

// The first signal also starts the exit's watchdog: SIGALRM after seconds (0: none), wherever
// the door is waiting then, polling or not. What SIGALRM does is the program's to set.
void SetExitWatchdog(unsigned seconds);
// While the sysop runs a program from the door, a hang-up waits for it: the watchdog is held,
// and one that a signal started meanwhile runs from the release on.
void HoldExitWatchdog();
void ReleaseExitWatchdog();

// The signal that arrived and has not been taken yet; 0 when none.
int PendingSignal();
// Returns the pending signal and clears it (the process still counts it as seen).
int TakePendingSignal();

// What the emergency exit restores: the terminal's settings from before the console took it,
// and the bytes that undo the console's modes (attributes, cursor, keypad, alternate screen).
void ArmTerminalRestore(int descriptor, const termios& saved, std::string_view reset);
void DisarmTerminalRestore();

// Forgets signals seen, for tests.
void ResetSignals();

}  // namespace host
