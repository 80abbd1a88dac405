#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kit/drop_files/drop_file_shape.h"

namespace kit {

// The drop file named by DropFilePath, as the readers and write-backs open it.

// No board writes a drop file this big; a reader looks at no more of one.
constexpr std::size_t kMaxDropFileBytes = 1 << 20;

// The file's bytes for a start-up reader (at most kMaxDropFileBytes). A missing file, one that
// cannot be read, or one without the layout's shape is told on the sysop's screen in light red
// and ends the program.
std::string ReadDropFileOrEnd(const DropFileShape& shape);

// The whole file for a write-back; a missing file reads as the reader found it at start-up
// (empty when none was read), since the write-back then creates it. False, after one light-red
// line on the sysop's screen, when the file is there but cannot be read whole or no longer has
// the layout's shape, or when its folder is gone.
bool ReadDropFileForWriteBack(const DropFileShape& shape, std::string& bytes);

// Replaces the file through a temporary file and a rename. On failure the board's file stays as
// it was and one light-red line on the sysop's screen says so.
void ReplaceDropFile(std::string_view bytes);

}  // namespace kit
