#include "platform/machine/io_bus.h"

#include <algorithm>
#include <memory>

namespace machine {

namespace io_detail {
std::array<IoDevice*, 0x10000> devices{};
}  // namespace io_detail

namespace {
// The ports any device has ever claimed lie in [claimed_low, claimed_high): clearing the whole
// bus at power-on then writes only those entries, not half a megabyte of pointers.
std::uint32_t claimed_low = 0x10000;
std::uint32_t claimed_high = 0;

// While a trace runs every port of the bus leads to the tracer, which passes the access on to
// the device mapped here and then shows it to the hook. The table is made only for a trace:
// half a megabyte more among the static tables moves them against each other, and that alone
// made text output measurably slower.
std::unique_ptr<std::array<IoDevice*, 0x10000>> mapped;
PortTraceHook trace_hook = nullptr;

struct Tracer : IoDevice {
  std::uint8_t In(std::uint16_t port) override {
    IoDevice* device = (*mapped)[port];
    const std::uint8_t value = device ? device->In(port) : kFloatingBus;
    trace_hook(port, false, value);
    return value;
  }
  void Out(std::uint16_t port, std::uint8_t value) override {
    if (IoDevice* device = (*mapped)[port]) device->Out(port, value);
    trace_hook(port, true, value);
  }
};
Tracer tracer;

}  // namespace

void MapPorts(std::uint16_t first, std::uint16_t count, IoDevice* device) {
  std::uint32_t begin = first;
  std::uint32_t end = std::min<std::uint32_t>(begin + count, 0x10000);
  if (device) {
    claimed_low = std::min(claimed_low, begin);
    claimed_high = std::max(claimed_high, end);
  } else {
    begin = std::max(begin, claimed_low);
    end = std::min(end, claimed_high);
  }
  auto& table = mapped ? *mapped : io_detail::devices;
  for (std::uint32_t p = begin; p < end; ++p) table[p] = device;
}

void UnmapPorts(std::uint16_t first, std::uint16_t count) { MapPorts(first, count, nullptr); }

void SetPortTraceHook(PortTraceHook hook) {
  trace_hook = hook;
  if (hook && !mapped) {
    mapped = std::make_unique<std::array<IoDevice*, 0x10000>>(io_detail::devices);
    io_detail::devices.fill(&tracer);
  } else if (!hook && mapped) {
    io_detail::devices = *mapped;
    mapped.reset();
  }
}

}  // namespace machine
