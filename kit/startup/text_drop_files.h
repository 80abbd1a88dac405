#pragma once

#include <string>
#include <string_view>

#include "kit/startup/caller_record.h"

namespace kit {

void ReadDoorSys(const std::string& irq_override, const std::string& address_override);
void ReadCallInfo(const std::string& irq_override, const std::string& address_override);
void ReadDorInfo(const std::string& irq_override, const std::string& address_override);
void RewriteDoorSys();
void RewriteCallInfo();
void RewriteDorInfo();

// Each file's lines into the caller record, port decisions included (the file handling and the
// common reader steps aside). Lines the file lacks read as empty.
void ParseDoorSys(std::string_view file, CallerRecord& caller);
void ParseCallInfo(std::string_view file, CallerRecord& caller);
void ParseDorInfo(std::string_view file, CallerRecord& caller);

// The rewritten file from the current one and the caller record, with minutes_left where the
// file reports the time left. DOOR.SYS re-reads DataBits, DORINFOn.DEF FirstName and
// GraphicsMode from the current file into the record.
std::string RewrittenDoorSys(std::string_view file, CallerRecord& caller, int minutes_left);
std::string RewrittenCallInfo(std::string_view file, const CallerRecord& caller, int minutes_left);
std::string RewrittenDorInfo(std::string_view file, CallerRecord& caller, int minutes_left);

}  // namespace kit
