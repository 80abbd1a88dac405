/*
 * Checks that code page 437 bytes 32 to 255 survive the trip to Unicode and back, that characters
 * without a byte give no value, and that whole strings become UTF-8.
 */
#include "platform/host/base/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, EveryGlyphMapsBackToItsByte) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int i = 32; i < 256; ++i) {
    const auto byte = static_cast<std::uint8_t>(i);
    EXPECT_EQ(host::UnicodeToCp437(host::Cp437ToUnicode(byte)), byte) << i;
  }
}

TEST(Cp437, ControlCharactersAndUnknownCharactersHaveNoByte) {
  EXPECT_EQ(host::UnicodeToCp437(U'\n'), std::nullopt);
  EXPECT_EQ(host::UnicodeToCp437(U'\u263A'), std::nullopt);  // the picture of 1 is not typed as 1
  EXPECT_EQ(host::UnicodeToCp437(U'\u4E00'), std::nullopt);
  EXPECT_EQ(host::UnicodeToCp437(U'\u20AC'), std::nullopt);
}

TEST(Cp437, TextBecomesUtf8) {
  EXPECT_EQ(host::Cp437ToUtf8("ab\r\n"), "ab\r\n");
  EXPECT_EQ(host::Cp437ToUtf8("\x9c\xdb\xfd"), "\xc2\xa3\xe2\x96\x88\xc2\xb2");
}

}  // namespace
