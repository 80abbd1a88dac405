#include "platform/host/lines/utf8_decoder.h"

#include "platform/host/base/cp437.h"

namespace host {

namespace {

// The lead bytes of well-formed UTF-8, with the range its first continuation byte must lie in
// (the later ones are 80h-BFh): that is what rules out overlong forms, surrogates and
// characters past U+10FFFF.
struct LeadBytes {
  std::uint8_t first, last;
  int continuation;
  std::uint8_t lowest, highest;
};
constexpr LeadBytes kLeads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

// Only the upper half: the one character beyond ASCII that maps below it, the house (7Fh),
// would reach the door as DEL and erase.
std::uint8_t Cp437Of(char32_t character) {
  const auto byte = UnicodeToCp437(character);
  return byte && *byte >= 0x80 ? *byte : kNoCp437Form;
}

// Starts the sequence `byte` leads; false when it leads none.
bool BeginSequence(Utf8Decoder& decoder, std::uint8_t byte) {
  for (const LeadBytes& lead : kLeads) {
    if (byte < lead.first || byte > lead.last) continue;
    decoder.needed = lead.continuation;
    decoder.character = byte & (0x7F >> (lead.continuation + 1));
    decoder.lowest = lead.lowest;
    decoder.highest = lead.highest;
    return true;
  }
  return false;
}

void Begin(Utf8Decoder& decoder, std::uint8_t byte, std::vector<std::uint8_t>& out) {
  if (byte < 0x80) {
    out.push_back(byte);
    return;
  }
  if (!BeginSequence(decoder, byte)) out.push_back(kNoCp437Form);
}

// Takes one more byte of the sequence begun; false when it is no part of it. Once the last byte
// is in, the character is appended.
bool Continue(Utf8Decoder& decoder, std::uint8_t byte, std::vector<std::uint8_t>& out) {
  if (byte < decoder.lowest || byte > decoder.highest) return false;
  decoder.character = decoder.character << 6 | (byte & 0x3F);
  decoder.lowest = 0x80;
  decoder.highest = 0xBF;
  if (--decoder.needed == 0) out.push_back(Cp437Of(decoder.character));
  return true;
}

void BeginKey(Utf8KeyDecoder& decoder, std::uint8_t byte, std::vector<std::uint8_t>& out) {
  if (byte >= 0x80 && BeginSequence(decoder.sequence, byte)) {
    decoder.held[0] = byte;
    decoder.held_count = 1;
  } else {
    out.push_back(byte);
  }
}

}  // namespace

void DecodeUtf8(Utf8Decoder& decoder, std::span<const std::uint8_t> bytes,
                std::vector<std::uint8_t>& out) {
  for (const std::uint8_t byte : bytes) {
    if (decoder.needed == 0) {
      Begin(decoder, byte, out);
      continue;
    }
    if (!Continue(decoder, byte, out)) {
      // The sequence broke off: it stands as one mark, and this byte starts afresh.
      decoder = {};
      out.push_back(kNoCp437Form);
      Begin(decoder, byte, out);
    }
  }
}

void DecodeUtf8Keys(Utf8KeyDecoder& decoder, std::span<const std::uint8_t> bytes,
                    std::vector<std::uint8_t>& out) {
  for (const std::uint8_t byte : bytes) {
    if (decoder.held_count == 0) {
      BeginKey(decoder, byte, out);
    } else if (!Continue(decoder.sequence, byte, out)) {
      // Not UTF-8 after all: what was held is code page 437, and this byte starts afresh.
      ReleaseUtf8Keys(decoder, out);
      BeginKey(decoder, byte, out);
    } else if (decoder.sequence.needed == 0) {
      decoder = {};
    } else {
      decoder.held[decoder.held_count++] = byte;
    }
  }
}

void ReleaseUtf8Keys(Utf8KeyDecoder& decoder, std::vector<std::uint8_t>& out) {
  out.insert(out.end(), decoder.held, decoder.held + decoder.held_count);
  decoder = {};
}

}  // namespace host
