#pragma once

// What the text drop-file fuzz targets check of every rewrite.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kit/drop_files/call_info.h"
#include "kit/drop_files/door_sys.h"
#include "kit/drop_files/dor_info.h"
#include "kit/drop_files/drop_file_fields.h"
#include "kit/state/caller_record.h"

namespace fuzz_checks {

inline void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// The record a text drop-file reader makes of `file`, begun as the common reader steps leave it.
inline kit::CallerRecord Parsed(void (*parse)(std::string_view, kit::CallerRecord&),
                                std::string_view file) {
  kit::CallerRecord caller;
  caller.DataBits = 8;
  parse(file, caller);
  return caller;
}

// The lines of a written file: every one, the last too, ends in CR LF, and no other CR or LF
// is in the text.
inline std::size_t CrLfLineCount(const std::string& file) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    Check(file[i] != '\n');
    if (file[i] != '\r') continue;
    Check(i + 1 < file.size() && file[i + 1] == '\n');
    ++lines;
    ++i;
  }
  Check(file.empty() || file.back() == '\n');
  return lines;
}

// The board's lines (numbered from 1) of 16-bit fields whose number does not fit the field
// come back whole.
inline void OutsideSixteenBitsKept(const std::vector<std::string>& board,
                                   const std::vector<std::string>& written,
                                   std::initializer_list<std::size_t> numbers) {
  for (const std::size_t n : numbers) {
    const double number = kit::ValueNumber(kit::LineOf(board, n));
    if (number >= 32767.5 || number < -32768.5) Check(written[n - 1] == kit::LineOf(board, n));
  }
}

// The text layouts the door writes back are each told by a line the other two hold in another
// form, so no bytes pass two of their checks: a file is never written back in a layout it is
// not. What the kit writes back into a file its layout took, the next visit takes again.
inline void ShapeHolds(std::string (*own)(std::string_view), std::string_view file,
                       const std::string& written) {
  int taken = 0;
  for (const auto problem : {kit::DoorSysProblem, kit::CallInfoProblem, kit::DorInfoProblem})
    taken += problem(file).empty() ? 1 : 0;
  Check(taken <= 1);
  if (own(file).empty()) Check(own(written).empty());
}

}  // namespace fuzz_checks
