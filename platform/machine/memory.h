#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace machine {

// The PC's first megabyte, addressed as segment:offset the way real mode does.
struct Memory {
  static constexpr std::size_t kSize = 0x100000;
  std::array<std::uint8_t, kSize> bytes{};
};

inline std::size_t Linear(std::uint16_t segment, std::uint16_t offset) {
  // Real mode wraps at 1 MiB (no A20 line here).
  return ((static_cast<std::size_t>(segment) << 4) + offset) & (Memory::kSize - 1);
}

std::uint8_t Peek(std::uint16_t segment, std::uint16_t offset);
void Poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset);
void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);

// Direct access for block copies (screen save, rendering). The span must not cross 1 MiB.
std::uint8_t* MemoryAt(std::uint16_t segment, std::uint16_t offset);

}  // namespace machine
