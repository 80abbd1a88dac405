#pragma once

namespace kit {

// The door's start-up: command line, door configuration, drop-file type, sharing, input
// defaults, and the one reader that fills the caller record. Ends the program on bad input.
void DoorStartUp();

// Start-up's two windows (window 1 the caller area, rows 1-23; window 2 the status rows 24-25,
// both interpreting ANSI) with window 1 current, and the line input's defaults.
void DefineWindows();
void SetInputDefaults();

}  // namespace kit
