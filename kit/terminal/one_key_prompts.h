#pragma once

namespace kit {

// The text utility's "MORE" and "PRES" commands: a prompt answered by one key, erased after.
void MorePrompt();   // Answer and UtilityResult: "Y", "N" or "C"
void PressAnyKey();  // the key is not examined

}  // namespace kit
