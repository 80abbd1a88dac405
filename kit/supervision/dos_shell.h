#pragma once

namespace kit {

// The sysop's F5: the caller is asked to wait, the screen is kept in "TQ40.BSV", the port is
// left alone while the command interpreter runs on the sysop's terminal, and everything comes
// back as it was. deadline: the line input loop's, renewed afterwards.
void DosShell(long& deadline);

// The screen-save file: its header and the 4000 bytes of the text screen. false when it could
// not be written, or read back as written (RestoreScreen then leaves the screen alone).
bool SaveScreen();
bool RestoreScreen();

}  // namespace kit
