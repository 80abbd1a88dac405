#pragma once

namespace kit {

// Every shared struct of the kit back to its state at program start (tests use it).
void ResetKitState();

}  // namespace kit
