#pragma once

#include <string>
#include <string_view>

#include "kit/drop_files/drop_file_shape.h"
#include "kit/state/caller_record.h"

namespace kit {

// DOOR.SYS: the reader, the write-back, and the two steps between the file's bytes and the
// caller record.
void ReadDoorSys(const std::string& irq_override, const std::string& address_override);
void RewriteDoorSys();

// The shape of a DOOR.SYS: 31 lines; line 1 a port (COM1: or COM1), line 4 the node number, lines
// 6-9 Y or N.
std::string DoorSysProblem(std::string_view bytes);
inline constexpr DropFileShape kDoorSysShape{"DOOR.SYS", DoorSysProblem};

// The file's lines into the caller record, port decisions included (the file handling and the
// common reader steps aside). Lines the file lacks read as empty.
void ParseDoorSys(std::string_view file, CallerRecord& caller);

// The rewritten file from the current one and the caller record, with minutes_left where the
// file reports the time left; DataBits is read again from the current file into the record.
std::string RewrittenDoorSys(std::string_view file, CallerRecord& caller, int minutes_left);

}  // namespace kit
