// The command line as a board or a sysop may type it: any bytes at all.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/startup/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view tail(reinterpret_cast<const char*>(data), size);
  const kit::CommandLine line = kit::ParseCommandLine(kit::NormaliseCommandLine(tail));
  // Everything found came out of the text, so nothing can be longer than it.
  if (line.ConfigurationName.size() + line.Keywords.Rest.size() > size) __builtin_trap();
  return 0;
}
