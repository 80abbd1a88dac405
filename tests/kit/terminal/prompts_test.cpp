/*
 * Runs text with embedded @ codes through the kit's writer, and commands through TextUtility, then
 * checks the screen and the state left behind. Utility carries the command and input in and the
 * result out, while Input.Answer holds what a prompt took. Keys are typed before the call that
 * prompts, because the prompt reads its key inside that call. Rows and columns count from 1.
 */
#include "kit/terminal/prompts.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "kit/basics/text_edits.h"
#include "kit/state/input_settings.h"
#include "kit/state/output_state.h"
#include "kit/state/text_utility_state.h"
#include "kit/state/time_state.h"
#include "kit/terminal/output.h"
#include "kit/terminal/text_utility.h"
#include "platform/machine/text_colours.h"
#include "tests/kit/terminal/terminal_fixture.h"

namespace {

using kit::Input;
using kit::Utility;

class PromptsTest : public terminal_test::TerminalTest {};

TEST_F(PromptsTest, MoreAnsweredWithAnOtherKeyIsYesAndLeavesNoTrace) {
  Type('x');
  kit::WriteCodedText("AB@MORE@CD");
  EXPECT_EQ(Input.Answer, "Y");
  EXPECT_EQ(Utility.UtilityResult, "Y");
  EXPECT_EQ(Utility.UtilityCommand, "MORE");
  EXPECT_EQ(Input.SkipNextNewline, 0);
  // The prompt, the echoed key and the text before it are gone; no line end was written.
  EXPECT_EQ(Shown(1), "CD");
  EXPECT_EQ(Shown(2), "");
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(row, 1);
  // The "CD" written after the prompt takes columns 1 and 2, so the cursor rests at 3.
  EXPECT_EQ(column, 3);
}

TEST_F(PromptsTest, MoreAnswers) {
  // Case is folded, and a key other than N or C, such as q, counts as yes.
  const std::pair<char, const char*> cases[] = {{'n', "N"}, {'C', "C"}, {'y', "Y"}, {'q', "Y"}};
  for (const auto& [key, answer] : cases) {
    Type(key);
    Utility.UtilityCommand = "more";
    kit::TextUtility();
    EXPECT_EQ(Input.Answer, answer) << key;
    EXPECT_EQ(Utility.UtilityResult, answer) << key;
  }
  // Only four letters are compared.
  Type('n');
  Utility.UtilityCommand = "MOREOVER";
  kit::TextUtility();
  EXPECT_EQ(Utility.UtilityResult, "N");
}

TEST_F(PromptsTest, PauseTakesAnyKeyAndLeavesTheResult) {
  Utility.UtilityResult = "before";
  Type('z');
  kit::WriteCodedText("@WAIT@next");
  EXPECT_EQ(Utility.UtilityCommand, "PRES");
  // Unlike MORE, the pause reports only through Input.Answer, so an earlier result survives it.
  EXPECT_EQ(Utility.UtilityResult, "before");
  EXPECT_EQ(Input.Answer, "z");
  EXPECT_EQ(Shown(1), "next");
}

TEST_F(PromptsTest, ClearScreenInTheCurrentColours) {
  kit::WriteCodedText("old text\r\nsecond");
  std::string sequence;
  kit::SelectColour(sequence, machine::kYellow, machine::kBlue);
  kit::ClearScreen();
  EXPECT_EQ(kit::Output.CurrentWindow, 1);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(Shown(row), "") << row;
    // Yellow is 14 and blue is 1 in the background bits, worth 16, so the attribute is 30.
    EXPECT_EQ(Attr(row, 40), 14 + 16) << row;
  }
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
}

TEST_F(PromptsTest, LineEnds) {
  kit::WriteCodedText("a");
  // Two line ends lead from row 1 to row 3 and leave row 2 empty.
  kit::WriteLineEnds(2);
  kit::WriteCodedText("b");
  kit::WriteLineEnds(0);
  EXPECT_EQ(Shown(1), "a");
  EXPECT_EQ(Shown(2), "");
  EXPECT_EQ(Shown(3), "b");
}

struct UtilityCase {
  const char* command;
  std::string input;
  std::string result;
};

TEST_F(PromptsTest, TextUtilityCommands) {
  kit::Time.TimeCheckGuard = "Y";
  // In NAME, a space, dot or apostrophe makes the next character a capital but a hyphen does not;
  // in "x..y" the second dot uses up that capital, so y stays small. UPPER and LOWER are tried on
  // the characters just outside the letter ranges. REVERSEBIT inverts each bit rather than their
  // order: 0x41 becomes 0xBE.
  const UtilityCase cases[] = {
      {"NAME", "AB.CD EF'GH-IJ", "Ab.Cd Ef'Gh-ij"},
      {"name", "  mary ann  ", "Mary Ann"},
      {"NAME", "o'NEIL.", "O'Neil."},
      {"NAME", "JOHN'", "John'"},
      {"NAME", "a.b", "A.B"},
      {"NAME", "x..y", "X..y"},
      {"NAME", "   ", ""},
      {"LTRIM", "  a b  ", "a b  "},
      {"RTrim", "  a b  ", "  a b"},
      {"UPPER", "abz{@AZ", "ABZ{@AZ"},
      {"LOWER", "ABZ[`az", "abz[`az"},
      {"DAYOFWEEK", "", " 2"},
      {"REVERSECHAR", "abc", "cba"},
      {"REVERSEBIT", "A\x01", "\xBE\xFE"},
      {"CODE", "AB",
       std::string{static_cast<char>('A' ^ 'Y' ^ 0x80), static_cast<char>('B' ^ 'Y' ^ 0x80)}},
  };
  for (const UtilityCase& c : cases) {
    Utility.UtilityCommand = c.command;
    Utility.UtilityInput = c.input;
    kit::TextUtility();
    EXPECT_EQ(Utility.UtilityResult, c.result) << c.command << " " << c.input;
    // The command is folded to capitals in place, so "RTrim" reads "RTRIM" afterwards.
    EXPECT_EQ(Utility.UtilityCommand, kit::UpperCase(c.command));
  }

  // An unknown command must leave the previous result alone.
  Utility.UtilityResult = "kept";
  Utility.UtilityCommand = "NOPE";
  kit::TextUtility();
  EXPECT_EQ(Utility.UtilityResult, "kept");
}

TEST_F(PromptsTest, FileTest) {
  dos::DosOptions options;
  options.drive_roots['C' - 'A'] = ::testing::TempDir();
  dos::InstallDos(options);
  const std::string file = ::testing::TempDir() + "/quipfile.txt";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  Utility.UtilityCommand = "EXIST";
  // The host file's name is in small letters, so this also needs a lookup that ignores case.
  Utility.UtilityInput = "C:\\QUIPFILE.TXT";
  kit::TextUtility();
  EXPECT_EQ(Utility.UtilityResult, "Y");
  Utility.UtilityInput = "C:\\NOFILE.TXT";
  kit::TextUtility();
  EXPECT_EQ(Utility.UtilityResult, "N");
  std::remove(file.c_str());
}

}  // namespace
