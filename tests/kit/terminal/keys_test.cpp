/*
 * Checks the keyboard side of a local session. GetKey returns at once, with an empty string when
 * no key waits, and copies its result to Answer; RemoteKey leaves both Answer and the local key
 * alone.
 */
#include "kit/terminal/keys.h"

#include <gtest/gtest.h>

#include "kit/state/input_settings.h"
#include "kit/terminal/output.h"
#include "tests/kit/terminal/terminal_fixture.h"

namespace {

using kit::Input;

class KeysTest : public terminal_test::TerminalTest {};

TEST_F(KeysTest, LocalKeys) {
  Input.Answer = "old";
  EXPECT_EQ(kit::GetKey(), "");
  EXPECT_EQ(Input.Answer, "");

  Type('a');
  EXPECT_EQ(kit::GetKey(), "a");
  EXPECT_EQ(Input.Answer, "a");

  // An extended key comes back as a zero byte and its scan code; 68 is the letter D. The expected
  // string needs its length given, as it starts with a zero.
  Type('\0', 68);  // F10
  EXPECT_EQ(kit::GetKey(), std::string("\0D", 2));
}

TEST_F(KeysTest, RemoteKeyInLocalModeIsEmptyAndLeavesAnswer) {
  Input.Answer = "kept";
  Type('a');
  EXPECT_EQ(kit::RemoteKey(), "");
  EXPECT_EQ(Input.Answer, "kept");
  EXPECT_EQ(kit::GetKey(), "a");  // the local key was not taken
}

TEST_F(KeysTest, TakeBackCharacter) {
  std::string line = "ab";
  // The x before the line shows that only the line's own characters are taken back.
  kit::LocalWrite("xab", 0);
  kit::TakeBackCharacter(line);
  EXPECT_EQ(line, "a");
  EXPECT_EQ(Text(1, 1, 3), "xa ");
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(column, 3);

  line.clear();
  kit::TakeBackCharacter(line);
  EXPECT_EQ(line, "");
  Cursor(row, column);
  EXPECT_EQ(column, 3);
}

}  // namespace
