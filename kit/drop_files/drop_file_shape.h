#pragma once

#include <string>
#include <string_view>

namespace kit {

// What a drop file must look like before a reader takes the caller from it or a write-back
// writes into it. A file of another layout, or one that holds nothing, is left as it is.
struct DropFileShape {
  const char* layout;  // the layout's file name, for the sysop: "PCBOARD.SYS"
  // Empty when the bytes have the layout's shape, else what was expected and where.
  std::string (*problem)(std::string_view bytes);
  bool written_back;  // the door writes the caller's state back into it at exit
};

// Each check looks at the lines whose form the layout fixes and that every board was seen to
// keep: enough for a file of another layout, or bytes that are no drop file, to fail, and no
// more, so that a board's quirks (NUL padding, a port with or without its colon, a rate line of
// the rate alone) and the kit's own write-back pass. A file with fewer lines than the layout
// has is refused: what its missing lines would hold is nowhere.

// PCBOARD.SYS, both records: at least 128 bytes, beginning with four flag texts ("-1", or a 0
// beside a blank or NUL) and the sysop-next letter (N, X, a blank or NUL). The two records
// cannot be told apart by their bytes; the sysop's keyword decides.
std::string PcbRecordProblem(std::string_view bytes);

// DOOR.SYS: 31 lines; line 1 a port (COM1: or COM1), line 4 the node number, lines 6-9 Y or N.
std::string DoorSysProblem(std::string_view bytes);

// CALLINFO.BBS: 29 lines; line 4 the security level, line 6 COLOR or MONO, line 28 LOCAL or
// REMOTE. The speed code of line 2 is the port's to judge, a code outside the table included.
std::string CallInfoProblem(std::string_view bytes);

// DORINFOn.DEF: 12 lines; line 4 a port (COM1), line 5 beginning with the rate, lines 10-12
// numbers.
std::string DorInfoProblem(std::string_view bytes);

// DOOR32.SYS: 10 lines (the node may be left out); line 1 the comm type 0, 1 or 2, lines 2
// and 3 numbers.
std::string Door32SysProblem(std::string_view bytes);

inline constexpr DropFileShape kPcboardSysShape{"PCBOARD.SYS", PcbRecordProblem, true};
inline constexpr DropFileShape kDoorSysShape{"DOOR.SYS", DoorSysProblem, true};
inline constexpr DropFileShape kCallInfoShape{"CALLINFO.BBS", CallInfoProblem, true};
inline constexpr DropFileShape kDorInfoShape{"DORINFOn.DEF", DorInfoProblem, true};
inline constexpr DropFileShape kDoor32SysShape{"DOOR32.SYS", Door32SysProblem, false};

}  // namespace kit
