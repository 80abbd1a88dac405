/*
 * Brackets the filling of the global Caller: sysop name and default data bits before it, derived
 * values, port and clock after it.
 */
#include "kit/drop_files/reader_begin_finish.h"

#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "kit/state/output_state.h"
#include "kit/terminal/connection.h"

namespace kit {

void BeginReader() {
  Caller.DataBits = 8;
  Caller.SysopName = Caller.SysopFirstName + " " + Caller.SysopLastName;
}

void FinishReader(const std::string& irq_override, const std::string& address_override,
                  bool derive_first_name) {
  if (derive_first_name) Caller.FirstName = FirstWordOf(Caller.UserName);
  // PortSpeed 1 marks a local call, so the reader must have set it by now.
  if (Caller.PortSpeed != 1) OpenCommPort(irq_override, address_override);
  StartCallerTime();
  Output.CurrentForeground = 7;
}

std::string FirstWordOf(const std::string& name) { return name.substr(0, name.find(' ')); }

}  // namespace kit
