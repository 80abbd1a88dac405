// DOOR32.SYS: any bytes. The record always comes out whole: a name on one line without its
// padding, a local call exactly when the comm type says 0, a graphics mode the kit knows. A file
// its check takes names a comm type in line 1, never a port as a DOOR.SYS does. The seeds hold
// files of the other layouts too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/drop_files/door32_sys.h"
#include "kit/drop_files/door_sys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  kit::CallerRecord caller;
  const kit::Door32Line line = kit::ParseDoor32Sys(file, caller);
  const std::string& name = caller.UserName;
  if (name.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  if (!name.empty() && (name.back() == ' ' || name.back() == '\0' || name.front() == ' '))
    __builtin_trap();
  if ((line.CommType == 0) != (caller.PortSpeed == 1 && caller.ComPort == 0)) __builtin_trap();
  if (line.CommType != 0 && caller.ComPort != 1) __builtin_trap();
  if (caller.GraphicsMode < 0 || caller.GraphicsMode > 2) __builtin_trap();
  if (kit::Door32SysProblem(file).empty()) {
    if (line.CommType < 0 || line.CommType > 2 || kit::DoorSysProblem(file).empty())
      __builtin_trap();
  }
  return 0;
}
