#pragma once

#include <string>

namespace kit {

struct ExitState {
  int CarrierLost = 0;
  int ExitColour1 = 0;
  int ExitColour2 = 0;
  std::string ExitLine1;
  std::string ExitLine2;
  // The key taken last was sent before the carrier dropped, and taken after: the door is still
  // answering the caller's last words.
  bool LastKeyAfterDrop = false;
  // The host was told to hang up (a signal) while the caller was on the open port: the carrier
  // counts as gone from then on, whatever the line still shows.
  bool HungUp = false;
};

extern ExitState Exit;

}  // namespace kit
