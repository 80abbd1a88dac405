// Sysop chat inside the line input loop: banners, greeting, colours of each side, the values
// chat sets aside, the word wrap and the minutes it gives back.
#include "kit/supervision/chat.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/state/exit_state.h"
#include "kit/state/input_settings.h"
#include "kit/supervision/line_input.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/one_key_prompts.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/text_colours.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/script_line.h"
#include "tests/fixtures/supervision_test.h"

namespace {

using kit::Caller;
using kit::Input;

constexpr int kF10 = 68;
const std::string kGreeting = "Hello, PAT SYSOP. This is Sam Sysop. ";  // 37 characters

class ChatTest : public supervision_test::SupervisionTest {
 protected:
  void SetUp() override {
    SupervisionTest::SetUp();
    Caller.SysopName = "Sam Sysop";
    kit::Exit.ExitLine1 = "Bye";
  }
  void Escape() { Type('\x1b', 0x01); }
};

TEST_F(ChatTest, ChatAtTheQuipPromptAndTypingGoesOnAfterIt) {
  TypeText("two wo");
  TypeExtended(kF10);
  TypeText("hi");
  TypeExtended(kF10);  // does nothing while chatting
  TypeText(
      "\x1b"
      "rds\r");
  ReadQuip();
  EXPECT_EQ(Input.Answer, "two words");

  EXPECT_EQ(Shown(1), ">two wo");
  EXPECT_EQ(Shown(2), "");
  EXPECT_EQ(Shown(3), "");
  EXPECT_EQ(Shown(4), "Sysop started chat at 10:00");
  EXPECT_EQ(Attr(4, 1), machine::kWhite);
  EXPECT_EQ(Shown(5), "");
  EXPECT_EQ(Shown(6), kGreeting + "hi");
  EXPECT_EQ(Attr(6, 1), machine::kLightGreen);
  EXPECT_EQ(Attr(6, 38), machine::kLightGreen);  // the sysop's keys
  EXPECT_EQ(Shown(7), "");
  EXPECT_EQ(Shown(8), "");
  EXPECT_EQ(Shown(9), "Sysop ended chat at 10:00");
  EXPECT_EQ(Attr(9, 1), machine::kWhite);
  EXPECT_EQ(Shown(10), "");
  EXPECT_EQ(Shown(11), "");
  // The prompt again, with the words typed before the chat and the rest after them.
  EXPECT_EQ(Shown(12), ">two words");
  EXPECT_EQ(Attr(12, 1), machine::kWhite);
  EXPECT_EQ(Attr(12, 2), machine::kLightCyan);
  EXPECT_EQ(Attr(12, 10), machine::kLightCyan);
  EXPECT_EQ(RowShowing("Sysop started chat"), 4);  // only once
}

TEST_F(ChatTest, ValuesSetAsideForTheChatComeBack) {
  Input.AllowedKeys = "abc";
  Input.EchoMask = "*";
  TypeText("ab");
  TypeExtended(kF10);
  // No length limit, every key of 1 to 255 taken and shown as typed, even control keys.
  TypeText("Zq\x01" + std::string(5, 'x') + "\x1b" + "Zcc\r");
  int max_length = 3;
  kit::InputLine(">", 0, max_length, machine::kWhite);
  // After the chat: the narrowed keys, the mask and the limit of 3 again.
  EXPECT_EQ(Input.Answer, "abc");
  EXPECT_EQ(max_length, 3);
  EXPECT_EQ(Input.AllowedKeys, "abc");
  EXPECT_EQ(Input.EchoMask, "*");
  EXPECT_EQ(Input.KeyEchoOff, 0);
  EXPECT_EQ(Shown(1), ">**");
  EXPECT_EQ(Shown(RowShowing("Hello, ")), kGreeting + "Zq\x01xxxxx");
  EXPECT_EQ(Shown(RowShowing("Sysop ended chat") + 3), ">***");
}

TEST_F(ChatTest, HiddenEchoIsOnDuringChatAndOffAgainAfter) {
  Input.KeyEchoOff = 1;
  TypeText("se");
  TypeExtended(kF10);
  TypeText(
      "shown\x1b"
      "cret\r");
  ReadQuip();
  EXPECT_EQ(Input.Answer, "secret");
  EXPECT_EQ(Input.KeyEchoOff, 1);
  EXPECT_EQ(Shown(RowShowing("Hello, ")), kGreeting + "shown");
  EXPECT_EQ(Shown(RowShowing("Sysop ended chat") + 3), ">");
}

TEST_F(ChatTest, ModeFiveGoesStraightIntoChatAndReturnsWhenItEnds) {
  Input.Answer = "kept";
  TypeText("hello\x1b");
  int max_length = 77;
  kit::InputLine("not shown", 5, max_length, machine::kWhite);
  EXPECT_EQ(Input.Answer, "kept");
  EXPECT_EQ(max_length, 77);
  EXPECT_EQ(RowShowing("not shown"), 0);
  EXPECT_EQ(Shown(4), "Sysop started chat at 10:00");
  EXPECT_EQ(Shown(6), kGreeting + "hello");
  EXPECT_EQ(Shown(9), "Sysop ended chat at 10:00");
  int row = 0, column = 0;
  Cursor(row, column);
  EXPECT_EQ(row, 12);  // the two line ends after the banner, no more
  EXPECT_EQ(column, 1);
}

TEST_F(ChatTest, SingleKeyPromptInterruptedByChat) {
  TypeExtended(kF10);
  TypeText(
      "yes no\x1b"
      "n");
  kit::MorePrompt();
  // During the chat no key was the answer; after ESC the first key is.
  EXPECT_EQ(Input.Answer, "N");
  EXPECT_EQ(Shown(RowShowing("Hello, ")), kGreeting + "yes no");
}

TEST_F(ChatTest, CarriageReturnStartsANewChatLine) {
  TypeExtended(kF10);
  TypeText("one\rtwo\b\bo\x1b\r");
  ReadQuip();
  const int row = RowShowing("Hello, ");
  EXPECT_EQ(Shown(row), kGreeting + "one");
  EXPECT_EQ(Shown(row + 1), "to");
}

TEST_F(ChatTest, WordWrapAtColumn79) {
  // The greeting and 30 letters, a blank at column 68, then a word that reaches column 79.
  TypeExtended(kF10);
  TypeText(std::string(30, 'x') + " abcdefghij" + "kl\x1b\r");
  ReadQuip();
  const int row = RowShowing("Hello, ");
  EXPECT_EQ(Text(row), kGreeting + std::string(30, 'x') + std::string(13, ' '));
  EXPECT_EQ(Shown(row + 1), "abcdefghijkl");
  EXPECT_EQ(Attr(row + 1, 1),
            machine::kLightGreen);  // the moved word keeps the colour it was typed in
  EXPECT_EQ(RowShowing("Sysop ended chat"), row + 4);
}

TEST_F(ChatTest, ALineWithoutBlanksRunsOnAtTheNextLine) {
  TypeExtended(kF10);
  TypeText("\r" + std::string(78, 'z') + "end\x1b\r");
  ReadQuip();
  const int row = RowShowing("zzz");
  EXPECT_EQ(Shown(row), std::string(78, 'z'));
  EXPECT_EQ(Shown(row + 1), "end");
  EXPECT_EQ(RowShowing("Sysop ended chat"), row + 4);
}

TEST_F(ChatTest, ChatMinutesAreGivenBack) {
  const struct {
    int hour, minute, second, seconds;
    const char *started, *ended;
    int credit;
  } cases[] = {{10, 0, 0, 179, "10:00", "10:02", 2},
               {23, 59, 30, 100, "23:59", "00:01", 1},
               {10, 0, 0, 59, "10:00", "10:00", 0}};
  // Longest first: what an earlier case scheduled comes after the end of a later one.
  for (const auto& c : cases) {
    SetUp();
    idle_seconds_ = 0;
    ArriveAt(c.hour, c.minute, c.second, 60);
    const int time_out = Caller.TimeOutMinute;
    TypeExtended(kF10);
    At(c.seconds, [this] { TypeText("\x1b\r"); });
    ReadQuip();
    EXPECT_EQ(Caller.TimeCredit, c.credit) << c.started;
    EXPECT_EQ(Caller.TimeOutMinute, time_out + c.credit) << c.started;
    EXPECT_GT(RowShowing(std::string("Sysop started chat at ") + c.started), 0);
    EXPECT_GT(RowShowing(std::string("Sysop ended chat at ") + c.ended), 0) << c.ended;
    TearDown();
  }
}

TEST_F(ChatTest, NobodyTypingInChatStillEndsTheDoor) {
  TypeExtended(kF10);
  const int code = ExitCodeOf([this] { ReadQuip(); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Elapsed(), 300);
  EXPECT_GT(RowShowing("Sorry, but your keyboard time has expired!"), 0);
}

// A caller on COM1, behind the hand-stepped serial driver.
class RemoteChatTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    Caller.PortSpeed = 2400;
    Caller.ComPort = 1;
    Caller.DataBits = 8;
    Caller.DropFileType = "LOCAL";
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    kit::OpenCommPort("", "");
    machine::StepTicks(2);
  }
  void TearDown() override {
    machine::DetachLines();
    ChatTest::TearDown();
  }
  // The caller's bytes in the receive ring, ready for RemoteKey.
  void CallerSends(const std::string& bytes) {
    line_.Feed(bytes);
    machine::StepTicks(2);
  }
  std::string Received() {
    machine::StepTicks(4);
    return line_.TakeSent();
  }

  testing_support::ScriptLine line_;
};

TEST_F(RemoteChatTest, EachSideTypesInItsOwnColour) {
  TypeExtended(kF10);
  CallerSends("x");
  At(1, [this] { TypeText("s"); });
  At(2, [this] {
    EXPECT_EQ(Attr(RowShowing("Hello, "), 39),
              machine::kLightGreen);  // before the caller's ESC reaches the screen
    CallerSends("\x1b");              // the caller's ESC is an ordinary key, it ends nothing
  });
  At(4, [this] { TypeText("t\x1b\r"); });
  ReadQuip();
  const int row = RowShowing("Hello, ");
  EXPECT_EQ(Text(row, 38, 39), "xs");
  EXPECT_EQ(Attr(row, 38), machine::kLightCyan);
  const std::string sent = Received();
  const std::string sysop = "\x1b[1;32;40m", caller = "\x1b[1;36;40m";
  const std::size_t keys = sent.find(caller + "x" + sysop + "s" + caller + "\x1b" + sysop + "t");
  ASSERT_NE(keys, std::string::npos) << sent;
  EXPECT_NE(sent.find("Sysop started chat at 10:00"), std::string::npos);
  EXPECT_GT(sent.find("Sysop ended chat at"), keys);
}

TEST_F(RemoteChatTest, CallersBytesNeverStartChatOrTheShell) {
  // NUL and a scan code as a PC keyboard gives F5 and F10, the terminal's sequences for them,
  // and telnet commands: ordinary characters where allowed, never the sysop's keys.
  const std::string bytes =
      std::string("\0?", 2) + std::string("\0D", 2) + "\x1bOT\x1b[21~" + "\x1b[15~\xff\xfd\x01";
  for (const bool all_keys : {true, false}) {
    SetUp();
    if (!all_keys) {
      Input.AllowedKeys.clear();
      for (int code = 32; code <= 255; ++code) Input.AllowedKeys += static_cast<char>(code);
    }
    CallerSends(bytes + "\r");
    ReadQuip();
    std::string expected;
    for (const char c : bytes) {
      if (Input.AllowedKeys.find(c) != std::string::npos) expected += c;
    }
    EXPECT_EQ(Input.Answer, expected) << all_keys;
    EXPECT_EQ(RowShowing("Sysop started chat"), 0);
    EXPECT_EQ(RowShowing("Sysop has exited to DOS"), 0);
    const std::string sent = Received();
    EXPECT_EQ(sent.find("Sysop"), std::string::npos) << sent;
    EXPECT_EQ(Caller.TimeCredit, 0);
    TearDown();
  }
}

TEST_F(RemoteChatTest, CallersDelErasesInChat) {
  TypeExtended(kF10);
  CallerSends("xy\x7f");
  At(2, [this] { TypeText("\x1b\r"); });
  ReadQuip();
  const int row = RowShowing("Hello, ");
  EXPECT_EQ(Text(row, 38, 40), "x  ");  // every key is allowed in chat, but DEL erases
  const std::string sent = Received();
  EXPECT_NE(sent.find("y\b \b"), std::string::npos) << sent;
  EXPECT_EQ(sent.find('\x7f'), std::string::npos) << sent;
}

TEST_F(RemoteChatTest, ChatWordWrapErasesThePartialWordForTheCaller) {
  TypeExtended(kF10);
  TypeText(std::string(30, 'x') + " abcdefghij");
  At(3, [this] { TypeText("\x1b\r"); });
  ReadQuip();
  std::string erase;
  for (int i = 0; i < 11; ++i) erase += "\b \b";
  const std::string sent = Received();
  EXPECT_NE(sent.find("j" + erase + "\r\nabcdefghij"), std::string::npos) << sent;
}

}  // namespace
