#include "platform/dos/keyboard.h"

#include <gtest/gtest.h>

#include "platform/machine/bios.h"
#include "tests/fixtures/dos_fixture.h"

namespace {

using dos_testing::DosTest;

TEST_F(DosTest, InKeyGivesCharactersAndExtendedKeys) {
  EXPECT_EQ(dos::InKey(), "");
  struct Case {
    std::uint16_t bios;  // scan code high, character low
    std::string key;
  };
  const Case cases[] = {
      {0x1E61, "a"},
      {0x1C0D, "\r"},
      {0x3B00, std::string("\0\x3B", 2)},  // F1
      {0x2D00, std::string("\0\x2D", 2)},  // Alt-X
      {0x48E0, std::string("\0\x48", 2)},  // the enhanced keyboard's own Up key
      {0x00E0, "\xE0"},                    // E0h typed as a character
  };
  for (const Case& c : cases) machine::PushKey(c.bios);
  for (const Case& c : cases) EXPECT_EQ(dos::InKey(), c.key) << std::hex << c.bios;
  EXPECT_EQ(dos::InKey(), "");
}

}  // namespace
