#pragma once

namespace kit {

// Fills the caller record for a run without a board: "LOCAL" asks the person at the console
// for a name and for ANSI graphics, "LOCAL2" takes the sysop as the caller. Opens no port.
void LocalLogOn();

// What the local caller's password field holds; nothing reads it in local mode.
inline constexpr const char* kLocalPassword = "LOCALUSER";

}  // namespace kit
