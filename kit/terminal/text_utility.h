#pragma once

namespace kit {

// Runs UtilityCommand on UtilityInput into UtilityResult.
void TextUtility();

}  // namespace kit
