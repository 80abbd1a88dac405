#include "platform/host/utf8_decoder.h"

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

}  // namespace
}  // namespace host
