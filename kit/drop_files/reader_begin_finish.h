#pragma once

#include <string>

namespace kit {

// The steps every drop-file reader and the local log-on share. A reader calls BeginReader,
// fills its fields (UserName, PortSpeed, ComPort, TimeAllowed and the rest), then FinishReader,
// which derives FirstName (unless derive_first_name is false), opens the serial port when the
// call is not local, starts the caller's time and resets the output colour.
void BeginReader();
void FinishReader(const std::string& irq_override, const std::string& address_override,
                  bool derive_first_name = true);

// The text of a name before its first blank, all of it when it has none.
std::string FirstWordOf(const std::string& name);

}  // namespace kit
