#pragma once

#include <string>
#include <string_view>

#include "kit/drop_files/drop_file_shape.h"
#include "kit/state/caller_record.h"

namespace kit {

// DORINFOn.DEF: the reader, the write-back, and the two steps between the file's bytes and the
// caller record.
void ReadDorInfo(const std::string& irq_override, const std::string& address_override);
void RewriteDorInfo();

// The shape of a DORINFOn.DEF: 12 lines; line 4 a port (COM1), line 5 beginning with the rate,
// lines 10-12 numbers.
std::string DorInfoProblem(std::string_view bytes);
inline constexpr DropFileShape kDorInfoShape{"DORINFOn.DEF", DorInfoProblem};

// The file's lines into the caller record, port decisions included (the file handling and the
// common reader steps aside). Lines the file lacks read as empty.
void ParseDorInfo(std::string_view file, CallerRecord& caller);

// The rewritten file from the current one and the caller record, with minutes_left where the
// file reports the time left; FirstName and GraphicsMode are read again from the current file
// into the record.
std::string RewrittenDorInfo(std::string_view file, CallerRecord& caller, int minutes_left);

}  // namespace kit
