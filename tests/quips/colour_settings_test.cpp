/*
 * Checks how a colour byte becomes an @X code and how the settings file overrides the defaults, by
 * loading files written into the fixture's fresh directory and comparing the seven loaded colours
 * as one string.
 */
#include "quips/colour_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/quips/quips_fixture.h"

namespace {

using testing_support::FileText;
using testing_support::WriteFile;

using quips::Colours;

class ColourSettingsTest : public quips_test::QuipsTest {
 protected:
  // Joined in the order of the file's bytes, so a swapped field shows.
  static std::string All() {
    return Colours.TopBarColour + Colours.BottomBarColour + Colours.FrameColour +
           Colours.AccentColour + Colours.TextColour + Colours.BoardNameColour +
           Colours.TitleColour;
  }
};

TEST_F(ColourSettingsTest, ColourCodeOf) {
  // Values up to 15 give one hex digit; larger ones put their decimal digits after the 0, so 16
  // gives "@X016".
  const struct {
    int value;
    const char* code;
  } cases[] = {{12, "@X0C"}, {9, "@X09"},  {0, "@X00"},   {7, "@X07"},
               {10, "@X0A"}, {15, "@X0F"}, {16, "@X016"}, {200, "@X0200"}};
  for (const auto& c : cases) {
    EXPECT_EQ(quips::ColourCodeOf(std::string(1, static_cast<char>(c.value))), c.code) << c.value;
  }
}

TEST_F(ColourSettingsTest, DefaultsWithoutAFile) {
  quips::LoadColourSettings();
  EXPECT_EQ(All(), "@X07@X08@X07@X05@X0F@X0F@X0A");
}

TEST_F(ColourSettingsTest, SevenBytesAfterTheReservedTen) {
  // The explicit length 7 keeps the final zero byte, which is a colour too.
  WriteFile(quips::kColourSettingsFile,
            std::string(10, 'R') + std::string("\x01\x02\x03\x04\x0C\x0E\x00", 7));
  quips::LoadColourSettings();
  EXPECT_EQ(All(), "@X01@X02@X03@X04@X0C@X0E@X00");
}

TEST_F(ColourSettingsTest, ShortFileKeepsTheMissingDefaults) {
  WriteFile(quips::kColourSettingsFile, std::string(10, '\0') + "\x01\x02\x03");
  quips::LoadColourSettings();
  EXPECT_EQ(All(), "@X01@X02@X03@X05@X0F@X0F@X0A");

  // Five bytes end inside the reserved ten, so the reload must also undo the three colours loaded
  // above.
  WriteFile(quips::kColourSettingsFile, "short");
  quips::LoadColourSettings();
  EXPECT_EQ(All(), "@X07@X08@X07@X05@X0F@X0F@X0A");
}

}  // namespace
