#pragma once

#include <array>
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

// A trace of the port accesses: `hook` sees every one once the device has answered, on the
// thread that made it (a read with the value read), so it must be safe to call from several at
// once. nullptr ends the trace. While none is set an access costs what it did without one. Call
// only while the machine thread is stopped.
using PortTraceHook = void (*)(std::uint16_t port, bool out, std::uint8_t value);
void SetPortTraceHook(PortTraceHook hook);

namespace io_detail {
// Per port the device that claims it: one load finds it, inline, on every access.
extern std::array<IoDevice*, 0x10000> devices;
}  // namespace io_detail

inline std::uint8_t In(std::uint16_t port) {
  IoDevice* device = io_detail::devices[port];
  return device ? device->In(port) : kFloatingBus;
}

inline void Out(std::uint16_t port, std::uint8_t value) {
  if (IoDevice* device = io_detail::devices[port]) device->Out(port, value);
}

}  // namespace machine
