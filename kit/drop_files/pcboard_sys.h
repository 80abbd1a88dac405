#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kit/state/caller_record.h"

namespace kit {

void ReadPcb14(const std::string& irq_override, const std::string& address_override);
void ReadPcb12(const std::string& irq_override, const std::string& address_override);
void WriteBackPcb14();
void WriteBackPcb12();

// The 128-byte record at the start of the file; a shorter file reads as if blank-padded.
constexpr std::size_t kPcbRecordSize = 128;

// The record's fields into the caller record (the file handling and common reader steps
// aside). ParsePcb12 takes its serial port from caller.DropFileType.
void ParsePcb14(std::string_view file, CallerRecord& caller);
void ParsePcb12(std::string_view file, CallerRecord& caller);

// The file with the written-back fields set from the caller record and every other byte as
// it was, those past the record included. UpdatePcb12 stores caller.MinutesLeft as seconds.
std::string UpdatePcb14(std::string_view file, const CallerRecord& caller);
std::string UpdatePcb12(std::string_view file, const CallerRecord& caller);

}  // namespace kit
