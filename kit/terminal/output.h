#pragma once

#include <string>
#include <string_view>

#include "platform/machine/text_colours.h"

namespace kit {

// Every text the door shows goes through here: to window 1 locally and, when a caller is on
// the line, to the caller, with colour codes and macros acted upon.
void PrintText(std::string_view text, int line_ends);
void PrintInColour(std::string_view text, int beep, int line_ends, int colour);
void WriteCodedText(std::string_view text);
// A foreground of kKeepColour selects nothing: the colours now set stay.
inline constexpr int kKeepColour = -5;
void SelectColour(std::string& sequence, int foreground, int background);
std::string AnsiColourSequence(int foreground, int background);

// The local screen only.
void LocalWrite(std::string_view text, int line_end);
void LocalSetColour(int foreground, int background);
void LocalSetCursor(int row, int column);
void LocalPadToColumn(int column);

// A line on the local screen that ends the door or reports a failure, in light red on black
// unless another colour is given; the sysop also gets it on the plain console, where it stays
// readable after the door ends.
void LocalNotice(std::string_view text, int colour = machine::kLightRed);

// BS blank BS on both screens back to the line start, or back to a column.
void EraseToLineStart();
void EraseBackToColumn(int column);

// The bell: to the caller, and to the local screen when the page bell is on.
void Bell();

}  // namespace kit
