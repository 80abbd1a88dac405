#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/machine/line.h"

namespace host {

// What a line layer has taken from the door but the line below has not taken yet, `sent`
// bytes of `output` already gone: offered again until the line below takes less than it is
// offered. Once all is taken the buffer starts over empty, so it never grows past one backlog.
template <typename Bytes>
void SendBacklog(machine::Line& below, Bytes& output, std::size_t& sent) {
  while (sent < output.size()) {
    const std::span<const std::uint8_t> waiting(
        reinterpret_cast<const std::uint8_t*>(output.data()) + sent, output.size() - sent);
    const std::size_t taken = below.Send(waiting);
    sent += taken;
    if (taken < waiting.size()) break;
  }
  if (sent == output.size()) {
    output.clear();
    sent = 0;
  }
}

// What a line layer decoded for the UART, `read` bytes of `input` already handed on: copies as
// much of the rest as `into` holds and returns how much that was.
inline std::size_t HandOnInput(const std::vector<std::uint8_t>& input, std::size_t& read,
                               std::span<std::uint8_t> into) {
  const std::size_t take = std::min(into.size(), input.size() - read);
  std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(read), take, into.begin());
  read += take;
  return take;
}

}  // namespace host
