#pragma once

#include <string>
#include <string_view>

namespace kit {

// The layer between the door and the serial driver, and the door's one way out.
void OpenCommPort(const std::string& irq_override, const std::string& address_override);
int CarrierPresent();
void ReadRemoteKey(std::string& key);
void RemoteKeysWaiting(int& count);
void SendToCaller(std::string_view text);
void PauseSeconds(int seconds);
[[noreturn]] void CloseDoor();

// The carrier-loss sequence: the message, local mode, CloseDoor.
[[noreturn]] void CarrierLostExit();

}  // namespace kit
