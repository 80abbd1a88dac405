#pragma once

#include <string>
#include <string_view>

namespace kit {

// What a drop file must look like before a reader takes the caller from it or a write-back
// writes into it. A file of another layout, or one that holds nothing, is left as it is.
struct DropFileShape {
  const char* layout;  // the layout's file name, for the sysop: "PCBOARD.SYS"
  // Empty when the bytes have the layout's shape, else what was expected and what was found.
  std::string (*problem)(std::string_view bytes);
};

// PCBOARD.SYS: a record of at least 128 bytes that begins with its four flag texts, so a text
// drop file (whose first line is a port, a number or a name) is never taken for one.
std::string PcbRecordProblem(std::string_view bytes);

// The text layouts: a file with something in it besides NUL bytes, blanks and line ends.
std::string TextLinesProblem(std::string_view bytes);

inline constexpr DropFileShape kPcboardSysShape{"PCBOARD.SYS", PcbRecordProblem};
inline constexpr DropFileShape kDoorSysShape{"DOOR.SYS", TextLinesProblem};
inline constexpr DropFileShape kCallInfoShape{"CALLINFO.BBS", TextLinesProblem};
inline constexpr DropFileShape kDorInfoShape{"DORINFOn.DEF", TextLinesProblem};
inline constexpr DropFileShape kDoor32SysShape{"DOOR32.SYS", TextLinesProblem};

}  // namespace kit
