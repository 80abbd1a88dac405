#include "platform/machine/io_bus.h"

namespace machine {

namespace io_detail {
std::array<IoDevice*, 0x10000> devices{};
}

void MapPorts(std::uint16_t first, std::uint16_t count, IoDevice* device) {
  for (std::uint32_t p = first; p < static_cast<std::uint32_t>(first) + count && p < 0x10000; ++p)
    io_detail::devices[p] = device;
}

void UnmapPorts(std::uint16_t first, std::uint16_t count) { MapPorts(first, count, nullptr); }

}  // namespace machine
