// What a door sends the sysop's monitor: any bytes, whole or in pieces, build the same screen
// or break the reader the same way, and never write outside the 80x25 cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/monitor/monitor_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  host::DoorScreen whole;
  host::ReadDoorMessages(whole, bytes);
  host::DoorScreen pieces;
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = std::min<std::size_t>(1 + data[at] % 9, size - at);
    host::ReadDoorMessages(pieces, bytes.substr(at, piece));
    at += piece;
  }
  if (whole.broken != pieces.broken) std::abort();
  if (!whole.broken && (whole.cells != pieces.cells || whole.status != pieces.status)) std::abort();
  return 0;
}
