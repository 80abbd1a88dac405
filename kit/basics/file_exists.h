#pragma once

#include <string>

namespace kit {

// -1 when a directory search finds the name, 0 when it does not: only DOS's "file not found"
// and "no more files" answers say absent.
void FileExists(const std::string& name, int& result);

}  // namespace kit
