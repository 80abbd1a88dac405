#include "kit/supervision/connection.h"

#include "kit/startup/caller_record.h"
#include "platform/dos/program.h"

namespace kit {

// Local mode only so far; the serial side comes with the port driver.

void OpenCommPort(const std::string&, const std::string&) {}

int CarrierPresent() { return 1; }

void ReadRemoteKey(std::string&) {}

void RemoteKeysWaiting(int& count) { count = 0; }

void SendToCaller(std::string_view) {}

void PauseSeconds(int) {}

[[noreturn]] void CloseDoor() { dos::EndProgram(0); }

[[noreturn]] void CarrierLostExit() { CloseDoor(); }

}  // namespace kit
