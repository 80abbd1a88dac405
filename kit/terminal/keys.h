#pragma once

#include <string>

namespace kit {

// One key from the caller or the local keyboard, without waiting; also left in Answer.
std::string GetKey();
// One character from the caller, without waiting; empty in local mode.
std::string RemoteKey();
// Removes the last character of the line and erases it on both screens.
void TakeBackCharacter(std::string& line);

}  // namespace kit
