#pragma once

#include <string>

namespace kit {

// The door's start-up: command line, door configuration, drop-file type, sharing, input
// defaults, and the one reader that fills the caller record. Ends the program on bad input.
void DoorStartUp();

// -1 when a directory search finds the name, 0 when it does not.
void FileExists(const std::string& name, int& result);

}  // namespace kit
