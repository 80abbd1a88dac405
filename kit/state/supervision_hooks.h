#pragma once

#include <string>

namespace kit {

// What the output engine and the caller's line ask of the supervision above them. Supervision
// fills these in when it is installed (InstallSupervision), so the terminal never includes a
// supervision header; plain function pointers, since the engine calls one before every text.
struct SupervisionHooks {
  // Redraws the sysop's status rows (DrawStatusLine).
  void (*RefreshStatus)() = nullptr;
  // The warnings as the caller's time runs out, and the time-up exit (TimeWarnings).
  void (*TimeWarnings)(int minutes) = nullptr;
  // The line input loop (InputLine), which the one-key prompts wait in.
  void (*InputLine)(const std::string& prompt, int mode, int& max_length,
                    int prompt_colour) = nullptr;
  // The carrier-loss sequence (CarrierLostExit); it never returns.
  void (*CarrierLost)() = nullptr;
};

extern SupervisionHooks Supervision;

}  // namespace kit
