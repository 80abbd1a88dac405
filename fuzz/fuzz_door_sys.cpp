// DOOR.SYS: any bytes, read and rewritten. The rewrite is always 31 lines ended by CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/startup/text_drop_files.h"

namespace {

// Every line ends in CR LF and no other CR or LF is in the text.
std::size_t CrLfLineCount(const std::string& file) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') __builtin_trap();
    if (file[i] != '\r') continue;
    if (i + 1 >= file.size() || file[i + 1] != '\n') __builtin_trap();
    ++lines;
    ++i;
  }
  if (!file.empty() && file.back() != '\n') __builtin_trap();
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  kit::CallerRecord caller;
  caller.DataBits = 8;
  kit::ParseDoorSys(file, caller);
  if (caller.UserName.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  if (CrLfLineCount(kit::RewrittenDoorSys(file, caller, static_cast<int>(size % 2000) - 5)) != 31)
    __builtin_trap();
  return 0;
}
