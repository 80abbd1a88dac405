/*
 * Common steps around a drop file's parsing: 8 data bits and the sysop's full name first, then
 * port, caller's time and text colour.
 */
#include "kit/startup/reader_steps.h"

#include "kit/startup/caller_record.h"
#include "kit/supervision/connection.h"
#include "kit/supervision/time_accounting.h"
#include "kit/terminal/output_state.h"

namespace kit {

void BeginReader() {
  Caller.DataBits = 8;
  // Both sysop names must already be in the record.
  Caller.SysopName = Caller.SysopFirstName + " " + Caller.SysopLastName;
}

void FinishReader(const std::string& irq_override, const std::string& address_override,
                  bool derive_first_name) {
  if (derive_first_name) Caller.FirstName = FirstWordOf(Caller.UserName);
  if (Caller.PortSpeed != 1) OpenCommPort(irq_override, address_override);
  StartCallerTime();
  Output.CurrentForeground = 7;
}

// Without a blank, find gives npos and the whole name comes back; a leading blank gives an empty
// string.
std::string FirstWordOf(const std::string& name) { return name.substr(0, name.find(' ')); }

}  // namespace kit
