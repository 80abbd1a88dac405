#pragma once

#include <string>
#include <string_view>

#include "kit/drop_files/drop_file_shape.h"
#include "kit/state/caller_record.h"

namespace kit {

// CALLINFO.BBS: the reader, the write-back, and the two steps between the file's bytes and the
// caller record.
void ReadCallInfo(const std::string& irq_override, const std::string& address_override);
void RewriteCallInfo();

// The shape of a CALLINFO.BBS: 29 lines; line 4 the security level, line 6 COLOR or MONO, line
// 28 LOCAL or REMOTE. The speed code of line 2 is the port's to judge, a code outside the table
// included.
std::string CallInfoProblem(std::string_view bytes);
inline constexpr DropFileShape kCallInfoShape{"CALLINFO.BBS", CallInfoProblem};

// The file's lines into the caller record, port decisions included (the file handling and the
// common reader steps aside). Lines the file lacks read as empty.
void ParseCallInfo(std::string_view file, CallerRecord& caller);

// The rewritten file from the current one and the caller record, with minutes_left where the
// file reports the time left.
std::string RewrittenCallInfo(std::string_view file, const CallerRecord& caller, int minutes_left);

}  // namespace kit
