#pragma once

#include <cstdint>

namespace machine {

// A device claims a range of I/O ports. Reads of a port that no device claims float high.
struct IoDevice {
  virtual ~IoDevice() = default;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
};

inline constexpr std::uint8_t kFloatingBus = 0xFF;

void MapPorts(std::uint16_t first, std::uint16_t count, IoDevice* device);
void UnmapPorts(std::uint16_t first, std::uint16_t count);

std::uint8_t In(std::uint16_t port);
void Out(std::uint16_t port, std::uint8_t value);

}  // namespace machine
