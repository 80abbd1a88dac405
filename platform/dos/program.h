#pragma once

#include <string>

namespace dos {

// The program's command tail: its arguments joined by single blanks, as DOS hands it over.
void SetCommandTail(std::string tail);
const std::string& CommandTail();

// Thrown by EndProgram after the terminate hooks ran; the program's entry catches it and returns
// the code. Nothing else may catch it.
struct ProgramEnded {
  int exit_code = 0;
};

// Ends the program the DOS way: INT 21h function 4Ch, so every hook in that chain (the serial
// driver's clean-up among them) runs, then the platform's own end-of-program hooks (console
// restore), then the unwinding to the program's entry.
[[noreturn]] void EndProgram(int exit_code = 0);

// A hook run once when the program ends, newest first. The host registers its console restore here.
using EndHook = void (*)();
void AddEndHook(EndHook hook);

}  // namespace dos

namespace dos {

// Runs the end-of-program hooks once; DOS's terminate service calls it.
void RunEndHooks();

}  // namespace dos
