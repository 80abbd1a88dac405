#include "platform/machine/io_bus.h"

#include <algorithm>

namespace machine {

namespace io_detail {
std::array<IoDevice*, 0x10000> devices{};
}

namespace {
// The ports any device has ever claimed lie in [claimed_low, claimed_high): clearing the whole
// bus at power-on then writes only those entries, not half a megabyte of pointers.
std::uint32_t claimed_low = 0x10000;
std::uint32_t claimed_high = 0;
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
  for (std::uint32_t p = begin; p < end; ++p) io_detail::devices[p] = device;
}

void UnmapPorts(std::uint16_t first, std::uint16_t count) { MapPorts(first, count, nullptr); }

}  // namespace machine
