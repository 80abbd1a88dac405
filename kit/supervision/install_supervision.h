#pragma once

namespace kit {

// Puts supervision under the output engine and the caller's line: the status rows before every
// text, the time check, the line input of the one-key prompts and the carrier-loss sequence.
// The program calls it once before the door starts; the kit's state resets leave it in place.
void InstallSupervision();

}  // namespace kit
