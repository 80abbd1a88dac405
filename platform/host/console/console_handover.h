#pragma once

namespace host {

// The sysop's terminal as another program gets it.
struct ConsoleTerminal {
  int input = -1;
  int output = -1;
};

// Lends the sysop's terminal to another program: the terminal gets back the modes it had before
// the console took it, and its normal screen. false when there is no terminal to lend (a
// headless console): then nothing may run on it.
bool SuspendConsole(ConsoleTerminal& terminal);

// Takes the terminal back after the program has ended: the console's modes again and every
// cell of video memory drawn afresh, whatever the program left on the terminal.
void ResumeConsole();

}  // namespace host
