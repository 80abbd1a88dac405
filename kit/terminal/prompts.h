#pragma once

namespace kit {

void WriteLineEnds(int count);
void ClearScreen();
// Runs UtilityCommand on UtilityInput into UtilityResult.
void TextUtility();

}  // namespace kit
