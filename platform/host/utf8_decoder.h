#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace host {

// What a caller's UTF-8 terminal types, turned into the code page 437 bytes the door reads.
// A sequence may arrive split across any number of reads: the decoder keeps its place.
struct Utf8Decoder {
  int needed = 0;          // continuation bytes still to come for the character begun
  char32_t character = 0;  // its bits so far
  std::uint8_t lowest = 0x80, highest = 0xBF;  // where the next continuation byte must lie
};

// Stands for a character code page 437 has no glyph for, and for bytes that are not UTF-8.
inline constexpr std::uint8_t kNoCp437Form = '?';

// Appends what `bytes` give, as code page 437. Bytes below 80h are keys of their own and pass
// as they are, also when they cut a sequence short. A character of two or more bytes arrives
// as one byte of the upper half or as kNoCp437Form, never as a control or a plain key; bytes
// that are not UTF-8 (a stray continuation, an overlong form, a surrogate) arrive as one
// kNoCp437Form per broken sequence. Gives at most one byte more than it was given.
void DecodeUtf8(Utf8Decoder& decoder, std::span<const std::uint8_t> bytes,
                std::vector<std::uint8_t>& out);

}  // namespace host
