#pragma once

#include <string>

namespace kit {

// Reads a typed answer into Answer while supervising the call (time, inactivity, status line,
// sysop keys, chat). max_length: > 0 a limit, 0 none, -1 a single key.
void InputLine(const std::string& prompt, int mode, int& max_length, int prompt_colour);
void EchoKey(const std::string& key);
void SysopKey(const std::string& key, long& deadline);
void Bell();

}  // namespace kit
