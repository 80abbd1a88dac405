#pragma once

#include <string>

namespace kit {

// What the output engine and the caller's line ask of the supervision above them. Supervision
// fills these in when it is installed (InstallSupervision), so the terminal never includes a
// supervision header; plain function pointers, since the engine calls one before every text.
// Each starts as a call that does nothing, so that a program or a test that installs no
// supervision can write, read keys and lose its caller: no status rows are drawn, no time is
// checked, no key is waited for, and nothing ends the door.
struct SupervisionHooks {
  // Redraws the sysop's status rows (DrawStatusLine).
  void (*RefreshStatus)() = [] {};
  // The warnings as the caller's time runs out, and the time-up exit (TimeWarnings).
  void (*TimeWarnings)(int minutes) = [](int) {};
  // The line input loop (InputLine), which the one-key prompts wait in; without it the answer
  // stays as it was.
  void (*InputLine)(const std::string& prompt, int mode, int& max_length,
                    int prompt_colour) = [](const std::string&, int, int&, int) {};
  // The carrier-loss sequence (CarrierLostExit); installed, it never returns.
  void (*CarrierLost)() = [] {};
};

extern SupervisionHooks Supervision;

}  // namespace kit
