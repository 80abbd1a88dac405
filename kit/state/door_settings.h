#pragma once

#include <cstdint>

namespace kit {

// Settings that start-up decides once and the rest of the kit reads.
struct DoorSettings {
  std::uint16_t VideoSegment = 0;
  std::int32_t LockedRate = 0;
  int NetworkMode = 0;
};

extern DoorSettings Settings;

}  // namespace kit
