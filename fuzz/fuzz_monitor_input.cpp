// What a sysop's monitor sends a door: any bytes, whole or in pieces. The pieces must decode to
// the same keys as the whole, and no more keys than whole records could hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/host/monitor/monitor_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  host::MonitorInput whole;
  std::vector<std::uint16_t> whole_keys;
  host::DecodeMonitorInput(whole, bytes, whole_keys);

  host::MonitorInput pieces;
  std::vector<std::uint16_t> piece_keys;
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = std::min<std::size_t>(1 + data[at] % 5, size - at);
    host::DecodeMonitorInput(pieces, bytes.substr(at, piece), piece_keys);
    at += piece;
  }
  if (whole_keys != piece_keys || whole.broken != pieces.broken) std::abort();
  if (!whole_keys.empty() && whole_keys.size() * 3 + 1 > size) std::abort();
  return 0;
}
