/*
 * Shared exit record: code that ends the call sets CarrierLost before CloseDoor.
 */
#pragma once

#include <string>

namespace kit {

struct ExitState {
  int CarrierLost = 0;
  int ExitColour1 = 0;
  int ExitColour2 = 0;
  std::string ExitLine1;
  std::string ExitLine2;
};

extern ExitState Exit;

}  // namespace kit
