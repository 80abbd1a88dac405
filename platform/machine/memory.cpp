/*
 * Holds the PC's memory in one static array that the accessors index through Linear, so different
 * segment:offset pairs can reach the same byte.
 */
#include "platform/machine/memory.h"

namespace machine {

namespace {
Memory memory;
}

std::uint8_t Peek(std::uint16_t segment, std::uint16_t offset) {
  return memory.bytes[Linear(segment, offset)];
}

void Poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  memory.bytes[Linear(segment, offset)] = value;
}

std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset) {
  // The offset wraps inside the segment: a word at 0xFFFF takes its high byte from offset 0.
  return static_cast<std::uint16_t>(Peek(segment, offset) |
                                    (Peek(segment, static_cast<std::uint16_t>(offset + 1)) << 8));
}

void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  Poke(segment, offset, value & 0xFF);
  Poke(segment, static_cast<std::uint16_t>(offset + 1), value >> 8);
}

std::uint8_t* MemoryAt(std::uint16_t segment, std::uint16_t offset) {
  // Stepping this pointer past offset 0xFFFF runs on linearly, unlike PeekWord.
  return &memory.bytes[Linear(segment, offset)];
}

}  // namespace machine
