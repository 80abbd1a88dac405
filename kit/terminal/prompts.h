#pragma once

namespace kit {

void WriteLineEnds(int count);
void ClearScreen();

}  // namespace kit
