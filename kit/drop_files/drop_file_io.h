#pragma once

#include <string>
#include <string_view>

#include "kit/drop_files/drop_file_shape.h"

namespace kit {

// The drop file named by DropFilePath, as the readers and write-backs open it.

// The file's bytes for a start-up reader. A missing file, one that cannot be read, one bigger
// than any board writes (dos::kMaxReadBytes, which the write-back could not read whole), or one
// without the layout's shape is told on the sysop's screen in light red and ends the program.
// A file the door writes back is then rid of the temporary files an earlier visit's write-back
// left beside it when it was killed (each a copy of a caller's record).
std::string ReadDropFileOrEnd(const DropFileShape& shape);

// The whole file for a write-back; a missing file reads as the reader found it at start-up
// (empty when none was read), since the write-back then creates it. False, after one light-red
// line on the sysop's screen, when the file is there but cannot be read, has grown too big or no
// longer has the layout's shape, or when its folder is gone.
bool ReadDropFileForWriteBack(const DropFileShape& shape, std::string& bytes);

// Replaces the file through a temporary file and a rename. On failure the board's file stays as
// it was and one light-red line on the sysop's screen says so.
void ReplaceDropFile(std::string_view bytes);

}  // namespace kit
