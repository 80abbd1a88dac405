#pragma once

#include <span>
#include <string_view>

#include "platform/host/base/settings.h"

namespace host {

// Opens the sysop's console as TQ_CONSOLE says: on a terminal it shows the PC's video memory
// through ncursesw and turns the terminal's keys into PC keys; headless it does neither. The
// terminal is restored by the program's end hooks and on SIGINT, SIGTERM and SIGHUP.
void OpenConsole(const HostSettings& settings);
bool ConsoleHeadless();

// Shows what changed in video memory since the last refresh.
void RefreshConsole();

// Reads whatever the terminal has sent and queues the PC keys in the BIOS keyboard buffer.
void PollConsoleKeys();

// Plain console output for messages outside the windows (start-up errors): the text in a PC
// colour and a line end, on the sysop's terminal with ANSI colours, or on standard error when
// the console is headless. It stays readable after the door has ended.
void PlainMessage(std::string_view text, int colour);
// The same for one line whose pieces have colours of their own.
struct MessagePiece {
  std::string_view text;
  int colour;
};
void PlainLine(std::span<const MessagePiece> pieces);

// Restores the terminal; harmless when already restored. The program's end hooks run it.
void CloseConsole();

// A caller's line attached after the console opened (a descriptor a drop file names) may be the
// console's own terminal: the console then gives it up and stays headless, so the caller's keys
// never become the sysop's.
void GiveUpConsoleOn(int descriptor);

}  // namespace host
