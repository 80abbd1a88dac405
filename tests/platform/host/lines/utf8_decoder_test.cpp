#include "platform/host/lines/utf8_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

using namespace std::string_literals;

std::string Decoded(Utf8Decoder& decoder, const std::string& bytes) {
  std::vector<std::uint8_t> out;
  DecodeUtf8(decoder, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
             out);
  return std::string(out.begin(), out.end());
}

TEST(Utf8Decoder, TypedTextBecomesCodePage437WholeOrInPieces) {
  const struct {
    std::string typed;
    std::string read;
  } cases[] = {
      {"Gr\xc3\xb6\xc3\x9f!", "Gr\x94\xe1!"},                      // o umlaut, sharp s
      {"\xe2\x94\x80\xe2\x96\x88", "\xc4\xdb"},                    // a frame line, a block
      {"\xc2\xa0", "\xff"},                                        // no-break space
      {"a\r\b\x7f\x1b[A\t"s + '\0', "a\r\b\x7f\x1b[A\t"s + '\0'},  // keys of their own
      // No code page 437 form: the euro sign, a smiling face emoji, CJK.
      {"\xe2\x82\xac|\xf0\x9f\x98\x80|\xe4\xb8\x80", "?|?|?"},
      // Pictures of the low codes are not those codes: a typed house is not DEL, a smiling face
      // not Ctrl-A.
      {"\xe2\x8c\x82\xe2\x98\xba", "??"},
      // Not UTF-8: a stray continuation, lead bytes that never start a character, an overlong
      // form, a surrogate, past U+10FFFF. One mark per broken sequence.
      {"\x94", "?"},
      {"\xff\xfe\xc0\xc1\xf5", "?????"},
      {"\xc0\x80", "??"},
      {"\xe0\x80\x80", "???"},
      {"\xed\xa0\x80", "???"},
      {"\xf4\x90\x80\x80", "????"},
      // A sequence cut short: the mark, and the byte that cut it counts as itself.
      {"\xe2\x94z", "?z"},
      {"\xf0\x9f\x98\x1b[A", "?\x1b[A"},
      {"\xc3\xc3\xb6", "?\x94"},
      {"\xe2\x94\r", "?\r"},
  };
  for (const auto& c : cases) {
    Utf8Decoder whole;
    EXPECT_EQ(Decoded(whole, c.typed), c.read) << c.typed;
    // One byte per read, as a slow line brings them.
    Utf8Decoder pieces;
    std::string read;
    for (const char byte : c.typed) read += Decoded(pieces, std::string(1, byte));
    EXPECT_EQ(read, c.read) << c.typed;
  }
}

TEST(Utf8Decoder, AnUnfinishedCharacterWaitsForItsLastByte) {
  Utf8Decoder decoder;
  EXPECT_EQ(Decoded(decoder, "\xe2"), "");
  EXPECT_EQ(Decoded(decoder, "\x95"), "");
  EXPECT_EQ(Decoded(decoder, "\x90x"), "\xcdx");  // U+2550, the double frame line
}

std::string KeysDecoded(Utf8KeyDecoder& decoder, const std::string& bytes) {
  std::vector<std::uint8_t> out;
  DecodeUtf8Keys(decoder,
                 std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), out);
  return std::string(out.begin(), out.end());
}

// One board entry, two callers: a UTF-8 terminal's characters and a code page 437 terminal's
// bytes are both read as the caller meant them.
TEST(Utf8KeyDecoder, Utf8CharactersAndCodePage437BytesAlike) {
  const struct {
    std::string typed;
    std::string read;
  } cases[] = {
      {"Caf\xc3\xa9 Gr\xc3\xbc\xc3\x9f", "Caf\x82 Gr\x81\xe1"},  // UTF-8
      {"Caf\x82 Gr\x81\xe1", "Caf\x82 Gr\x81\xe1"},              // code page 437 as it is
      {"\xe2\x94\x80\xe2\x82\xac", "\xc4?"},  // a frame line; the euro sign has no form
      {"\xe2\x8c\x82\xe2\x98\xba", "??"},     // pictures of DEL and Ctrl-A stay pictures
      {"a\r\b\x7f\x1b[A\t"s + '\0', "a\r\b\x7f\x1b[A\t"s + '\0'},
      // Bytes that start no character are themselves: a stray continuation, C0, C1, F5-FF.
      {"\x80\xbf\xc0\xc1\xf5\xfe\xff", "\x80\xbf\xc0\xc1\xf5\xfe\xff"},
      // A sequence that breaks off is the bytes it was, and the byte that broke it starts afresh.
      {"\xc9\xcd\xcd", "\xc9\xcd\xcd"},  // a frame corner and lines in code page 437
      {"\xe2\x94z", "\xe2\x94z"},
      {"\xe2\x94\r", "\xe2\x94\r"},
      {"\xf0\x9f\x98\x1b[A", "\xf0\x9f\x98\x1b[A"},
      {"\xc3\xc3\xb6", "\xc3\x94"},
      {"\xe0\x80", "\xe0\x80"},                  // overlong
      {"\xed\xa0\x80", "\xed\xa0\x80"},          // a surrogate
      {"\xf4\x90\x80\x80", "\xf4\x90\x80\x80"},  // past U+10FFFF
      // A code page 437 pair that happens to be UTF-8 ("\u255e\u00e9") reads as that character.
      {"\xc6\x82", "?"},
      {"\xc9\xcd\xbb", "\xc9?"},
      {"\xc3\xa9", "\x82"},  // "\u251c\u00a9" in code page 437: a UTF-8 "\u00e9" wins
  };
  for (const auto& c : cases) {
    Utf8KeyDecoder whole;
    std::vector<std::uint8_t> rest;
    std::string read = KeysDecoded(whole, c.typed);
    ReleaseUtf8Keys(whole, rest);
    EXPECT_EQ(read + std::string(rest.begin(), rest.end()), c.read) << c.typed;
    Utf8KeyDecoder pieces;
    read.clear();
    for (const char byte : c.typed) read += KeysDecoded(pieces, std::string(1, byte));
    rest.clear();
    ReleaseUtf8Keys(pieces, rest);
    EXPECT_EQ(read + std::string(rest.begin(), rest.end()), c.read) << c.typed;
  }
}

TEST(Utf8KeyDecoder, ABegunSequenceIsHeldUntilItEndsOrIsReleased) {
  Utf8KeyDecoder decoder;
  EXPECT_EQ(KeysDecoded(decoder, "\xe2\x95"), "");
  EXPECT_EQ(decoder.held_count, 2);
  EXPECT_EQ(KeysDecoded(decoder, "\x90"), "\xcd");
  EXPECT_EQ(decoder.held_count, 0);
  EXPECT_EQ(KeysDecoded(decoder, "\xc6"), "");  // a code page 437 caller's one key
  std::vector<std::uint8_t> out;
  ReleaseUtf8Keys(decoder, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "\xc6");
  EXPECT_EQ(decoder.held_count, 0);
}

}  // namespace
}  // namespace host
