#pragma once

namespace kit {

// The caller's state back into the board's drop file, by the layout start-up chose.
void WriteBackDropFile();

}  // namespace kit
