#pragma once

#include <string>

namespace kit {

// Reads a typed answer into Answer while supervising the call (time, inactivity, status line,
// sysop keys, chat). max_length: > 0 a limit, 0 none, -1 a single key.
void InputLine(const std::string& prompt, int mode, int& max_length, int prompt_colour);
// One key from the caller or the local keyboard (GetKey), waited for under the same time
// check and keyboard inactivity limit as InputLine: a door's one-key question.
std::string WaitForKey();
void EchoKey(const std::string& key);
void SysopKey(const std::string& key, long& deadline);

}  // namespace kit
