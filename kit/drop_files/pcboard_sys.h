#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kit/drop_files/drop_file_shape.h"
#include "kit/state/caller_record.h"

namespace kit {

void ReadPcb14(const std::string& irq_override, const std::string& address_override);
void ReadPcb12(const std::string& irq_override, const std::string& address_override);
void WriteBackPcb14();
void WriteBackPcb12();

// The 128-byte record at the start of the file; a shorter file reads as if blank-padded.
constexpr std::size_t kPcbRecordSize = 128;

// The shape of both records: at least 128 bytes, beginning with four flag texts ("-1", or a 0
// beside a blank or NUL) and the sysop-next letter (N, X, a blank or NUL). The two records cannot
// be told apart by their bytes; the sysop's keyword decides.
std::string PcbRecordProblem(std::string_view bytes);
inline constexpr DropFileShape kPcboardSysShape{"PCBOARD.SYS", PcbRecordProblem};

// The record's fields into the caller record (the file handling and common reader steps
// aside). ParsePcb12 takes its serial port from caller.DropFileType.
void ParsePcb14(std::string_view file, CallerRecord& caller);
void ParsePcb12(std::string_view file, CallerRecord& caller);

// The file with the written-back fields set from the caller record and every other byte as
// it was, those past the record included. UpdatePcb12 stores caller.MinutesLeft as seconds.
std::string UpdatePcb14(std::string_view file, const CallerRecord& caller);
std::string UpdatePcb12(std::string_view file, const CallerRecord& caller);

}  // namespace kit
