// CALLINFO.BBS: any bytes, read and rewritten. The rewrite writes 29 lines and then every line
// of the board's from 30 on, each ended by CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/startup/text_drop_files.h"
#include "platform/dos/files.h"

namespace {

std::size_t CrLfLineCount(const std::string& file) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') __builtin_trap();
    if (file[i] != '\r') continue;
    if (i + 1 >= file.size() || file[i + 1] != '\n') __builtin_trap();
    ++lines;
    ++i;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  kit::CallerRecord caller;
  caller.DataBits = 8;
  kit::ParseCallInfo(file, caller);
  if (caller.DataBits != 7 && caller.DataBits != 8) __builtin_trap();
  const std::size_t board_lines = dos::SplitLines(file).size();
  const std::size_t expected = board_lines > 29 ? board_lines : 29;
  if (CrLfLineCount(kit::RewrittenCallInfo(file, caller, static_cast<int>(size % 500))) != expected)
    __builtin_trap();
  return 0;
}
