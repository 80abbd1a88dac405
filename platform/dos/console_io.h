#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The runtime's own screen output, straight onto the whole text screen at the BIOS cursor
// (not through the kit's windows): what the local log-on uses to ask its questions.
void ConsoleClear();
void ConsoleColour(int foreground, int background);
void ConsoleWrite(std::string_view text);  // CR, LF and BS act; other bytes are shown
// A piece of a line in one PC colour.
struct ColouredText {
  std::string text;
  int colour = 7;
};
// A line that stays readable on the sysop's terminal after the program ends, each piece in its
// own colour, shown once the console has given the screen back; nothing when the console is
// headless.
void KeepOnConsole(const std::vector<ColouredText>& line);
// The same line for a message the sysop must read whatever the console is: on standard error
// when it is headless.
void ConsoleMessage(std::string_view text, int colour);
// No terminal stands behind the local screen and keyboard: nothing typed there can come.
bool ConsoleHeadless();
// Reads a line typed at the local keyboard with echo and backspace, ended by Enter.
std::string ConsoleReadLine();

}  // namespace dos
