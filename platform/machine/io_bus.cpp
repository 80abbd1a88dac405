#include "platform/machine/io_bus.h"

#include <array>

namespace machine {

namespace {
std::array<IoDevice*, 0x10000> devices{};
}

void MapPorts(std::uint16_t first, std::uint16_t count, IoDevice* device) {
  for (std::uint32_t p = first; p < static_cast<std::uint32_t>(first) + count && p < 0x10000; ++p)
    devices[p] = device;
}

void UnmapPorts(std::uint16_t first, std::uint16_t count) { MapPorts(first, count, nullptr); }

std::uint8_t In(std::uint16_t port) {
  IoDevice* device = devices[port];
  return device ? device->In(port) : kFloatingBus;
}

void Out(std::uint16_t port, std::uint8_t value) {
  if (IoDevice* device = devices[port]) device->Out(port, value);
}

}  // namespace machine
