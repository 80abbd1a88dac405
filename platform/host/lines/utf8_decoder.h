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

// The keys of a caller behind a board that shows the door's code page 437 to each caller in
// the caller's own character set but passes the keys on as typed: UTF-8 from one caller, code
// page 437 from another, through the same door. A complete UTF-8 sequence is read as its
// character (as DecodeUtf8 reads it); every other byte, a stray continuation byte or the bytes
// of a sequence that broke off, is the code page 437 byte it is, so no byte ever becomes a
// control or a plain key it was not. A code page 437 caller's pair that happens to be UTF-8
// (C6h 82h, say) reads as its character, or kNoCp437Form.
struct Utf8KeyDecoder {
  Utf8Decoder sequence;
  std::uint8_t held[3] = {};  // the bytes of the sequence begun, not handed on yet
  int held_count = 0;
};

// Appends what `bytes` give. Gives at most three bytes more than it was given (a sequence
// that breaks off hands on the bytes it held).
void DecodeUtf8Keys(Utf8KeyDecoder& decoder, std::span<const std::uint8_t> bytes,
                    std::vector<std::uint8_t>& out);

// Hands on the bytes of a sequence begun as the code page 437 bytes they are: the rest of it
// did not come in time, so they were typed as they stand.
void ReleaseUtf8Keys(Utf8KeyDecoder& decoder, std::vector<std::uint8_t>& out);

}  // namespace host
