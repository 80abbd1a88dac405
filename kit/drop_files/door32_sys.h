#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/drop_files/drop_file_shape.h"
#include "kit/state/caller_record.h"

namespace kit {

// DOOR32.SYS: eleven lines, one value each. It names the caller's line by a descriptor the
// board leaves open in the door rather than by a COM port; the door takes it as COM1. Boards
// never read the file back, so the door never writes it.

// What the file says about the caller's line.
struct Door32Line {
  int CommType = 0;  // 0 local, 1 serial, 2 telnet
  int Handle = -1;   // the descriptor of the serial line or socket; -1: handed over otherwise
  std::int32_t Rate = 0;
  // The board decodes telnet itself and hands the door a socket without it, whatever the comm
  // type says: Synchronet, known by its name in line 4, does so for every door.
  bool RawSocket = false;
};

// The file's lines into the caller record, the local decision included. Lines the file lacks
// read as empty.
Door32Line ParseDoor32Sys(std::string_view file, CallerRecord& caller);

void ReadDoor32Sys(const std::string& irq_override, const std::string& address_override);

// The shape of a DOOR32.SYS: 10 lines (the node may be left out); line 1 the comm type 0, 1 or
// 2, lines 2 and 3 numbers.
std::string Door32SysProblem(std::string_view bytes);
inline constexpr DropFileShape kDoor32SysShape{"DOOR32.SYS", Door32SysProblem};

}  // namespace kit
