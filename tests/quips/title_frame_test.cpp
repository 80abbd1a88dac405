/*
 * Checks the top edge, title line and bottom edge that BuildTitleFrame makes from a board name,
 * with their "@X" colour codes. Visible strips the codes so that widths and shown text can be
 * compared apart from the colours, while searches in the raw title pin down where a highlight code
 * is written. The fixture loads the colour settings before a test body runs, and the expected
 * codes hold under those settings.
 */
#include "quips/title_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "quips/colour_settings.h"
#include "tests/quips/quips_fixture.h"

namespace {

// Code page 437 line characters.
const std::string kLower(1, static_cast<char>(220));
const std::string kUpper(1, static_cast<char>(223));
const std::string kH(1, static_cast<char>(196));
const std::string kBranchRight(1, static_cast<char>(195));
const std::string kBranchUp(1, static_cast<char>(193));
const std::string kBranchDown(1, static_cast<char>(194));
const std::string kBranchLeft(1, static_cast<char>(180));

// What the screen shows: the text without its "@X" codes.
std::string Visible(const std::string& coded) {
  std::string text;
  for (std::size_t i = 0; i < coded.size(); ++i) {
    if (coded.compare(i, 2, "@X") == 0) {
      // A code takes four characters: this skips three and the loop's own step the fourth. In
      // "@X0FMy" the next index is 4, the M.
      i += 3;
    } else {
      text += coded[i];
    }
  }
  return text;
}

std::string Repeat(const std::string& s, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += s;
  return text;
}

class TitleFrameTest : public quips_test::QuipsTest {
 protected:
  void SetUp() override {
    QuipsTest::SetUp();
    quips::LoadColourSettings();
  }
};

TEST_F(TitleFrameTest, MyBoardIsThirtyFiveWide) {
  const quips::TitleFrame frame = quips::BuildTitleFrame("My Board");
  EXPECT_EQ(Visible(frame.FrameTop), " " + Repeat(kLower, 34));
  EXPECT_EQ(Visible(frame.FrameBottom), " " + Repeat(kUpper, 34));
  EXPECT_EQ(Visible(frame.FrameTitle), " " + kBranchRight + kBranchUp + kH + "My" + kH + "Board" +
                                           kBranchDown + kH + kBranchUp + "Interesting" + kH +
                                           "Quips" + kH + kBranchDown + kBranchLeft);
  // 1 + 3 + 2 + 1 + 5 + 3 + 11 + 1 + 5 + 3: the leading blank, then line characters and words in
  // turn.
  EXPECT_EQ(Visible(frame.FrameTitle).size(), 35u);
  EXPECT_EQ(frame.FrameTop.substr(0, 4), "@X07");
  EXPECT_EQ(frame.FrameBottom.substr(0, 4), "@X08");
  // The line characters in the frame colour, each word after a blank in its highlight.
  EXPECT_EQ(frame.FrameTitle, " @X07" + kBranchRight + kBranchUp + kH + "@X0FMy@X07" + kH +
                                  "@X0FBoard@X07" + kBranchDown + kH + kBranchUp +
                                  "@X0AInteresting@X07" + kH + "@X0AQuips@X07" + kH + kBranchDown +
                                  kBranchLeft);
}

TEST_F(TitleFrameTest, TwoBlanksInARowColourTheNextWordOnce) {
  const quips::TitleFrame frame = quips::BuildTitleFrame("A  B");
  // Both blanks become a line character with its own return to the frame colour, but the highlight
  // waits for the B.
  EXPECT_NE(frame.FrameTitle.find("A@X07" + kH + "@X07" + kH + "@X0FB"), std::string::npos);
  // The name has 4 characters against the 8 of "My Board", so the width falls from 35 to 31.
  EXPECT_EQ(Visible(frame.FrameTop).size(), 31u);
}

TEST_F(TitleFrameTest, TrailingBlankCarriesTheFlagIntoTheTitle) {
  const quips::TitleFrame frame = quips::BuildTitleFrame("Board ");
  // The highlight comes once more before the I; what is shown does not change.
  EXPECT_NE(frame.FrameTitle.find("Board@X07" + kH + "@X07" + kBranchDown + kH + kBranchUp +
                                  "@X0A@X0AInteresting"),
            std::string::npos);
  EXPECT_EQ(Visible(frame.FrameTitle), " " + kBranchRight + kBranchUp + kH + "Board" + kH +
                                           kBranchDown + kH + kBranchUp + "Interesting" + kH +
                                           "Quips" + kH + kBranchDown + kBranchLeft);
}

TEST_F(TitleFrameTest, ALineCharacterInTheNameKeepsTheFlag) {
  // The blank asks for a highlight, the line character passes without using it up, and the B gets
  // it.
  const quips::TitleFrame frame = quips::BuildTitleFrame("A " + kH + "B");
  EXPECT_NE(frame.FrameTitle.find("A@X07" + kH + kH + "@X0FB"), std::string::npos);
}

}  // namespace
