#include "platform/host/lines/line_utf8.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vterm.h>

#include <string>

#include "platform/host/lines/line_socket.h"
#include "platform/machine/machine.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/line_test_support.h"
#include "tests/fixtures/script_line.h"

namespace host {
namespace {

using namespace line_test;
using namespace std::string_literals;

// The UTF-8 line at COM1 over a scripted line; the caller's side is a real terminal emulator
// in UTF-8 mode, whose keyboard types back into the line.
class Utf8LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto script = std::make_unique<testing_support::ScriptLine>();
    script_ = script.get();
    line_ = std::make_unique<Utf8Line>(std::move(script));
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, line_.get()));
    vterm_ = vterm_new(25, 80);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(
        vterm_,
        [](const char* bytes, std::size_t size, void* self) {
          static_cast<Utf8LineTest*>(self)->script_->Feed(std::string(bytes, size));
        },
        this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  void TearDown() override {
    machine::PowerOn();
    vterm_free(vterm_);
  }

  // What the door sent reaches the caller's screen.
  std::string Shown(const std::string& door_bytes) {
    UartSend(door_bytes);
    const std::string wire = script_->TakeSent();
    vterm_input_write(vterm_, wire.data(), wire.size());
    return wire;
  }
  char32_t Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell.chars[0];
  }
  void TypeKey(char32_t character) { vterm_keyboard_unichar(vterm_, character, VTERM_MOD_NONE); }

  testing_support::ScriptLine* script_ = nullptr;
  std::unique_ptr<Utf8Line> line_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

TEST_F(Utf8LineTest, FrameAndColoursArriveAsTheCharactersThePcShows) {
  // A frame corner and line, a shade, a heart (code 3), in green after a cursor move.
  const std::string wire = Shown("\x1b[2J\x1b[3;5H\x1b[1;32;40m\xda\xc4\xb0\x03\r\n\x9c");
  EXPECT_EQ(wire,
            "\x1b[2J\x1b[3;5H\x1b[1;32;40m\xe2\x94\x8c\xe2\x94\x80\xe2\x96\x91\xe2\x99\xa5\r\n"
            "\xc2\xa3");
  EXPECT_EQ(Cell(2, 4), U'\u250C');
  EXPECT_EQ(Cell(2, 5), U'\u2500');
  EXPECT_EQ(Cell(2, 6), U'\u2591');
  EXPECT_EQ(Cell(2, 7), U'\u2665');
  EXPECT_EQ(Cell(3, 0), U'\u00A3');
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{2, 4}, &cell);
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
  EXPECT_EQ(cell.fg.indexed.idx, 2);  // green, bold
  EXPECT_TRUE(cell.attrs.bold);
}

TEST_F(Utf8LineTest, TheDoorsControlsStayControlsTheOtherLowCodesArePictures) {
  const struct {
    std::string door;
    std::string wire;
  } cases[] = {
      {"\a\b\t\n\r\x1b"s + '\0', "\a\b\t\n\r\x1b"s + '\0'},
      {"\f", "\x1b[H\x1b[2J"},  // a terminal's clear: a form feed would only move it down
      {"\x01\x05\x0e\x0f", "\xe2\x98\xba\xe2\x99\xa3\xe2\x99\xab\xe2\x98\xbc"},  // ENQ, SO, SI
      {"\x0b\x18\x1a\x7f", "\xe2\x99\x82\xe2\x86\x91\xe2\x86\x92\xe2\x8c\x82"},  // VT CAN SUB DEL
      {"\xff\xfe", "\xc2\xa0\xe2\x96\xa0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.door), c.wire);
}

TEST_F(Utf8LineTest, AFormFeedClearsTheTerminalsScreen) {
  vterm_input_write(vterm_, "Trying 127.0.0.1...\r\n", 21);
  Shown("\fHere");
  EXPECT_EQ(Cell(0, 0), U'H');
  EXPECT_EQ(Cell(0, 3), U'e');
  EXPECT_EQ(Cell(0, 4), U'\0');
  EXPECT_EQ(Cell(1, 0), U'\0');
}

TEST_F(Utf8LineTest, TypedCharactersArriveInCodePage437) {
  TypeKey(U'\u00F6');  // o umlaut
  TypeKey(U'\u2500');
  TypeKey(U'\u20AC');  // no code page 437 form
  TypeKey(U'x');
  EXPECT_EQ(UartReceive(), "\x94\xc4?x");
  vterm_keyboard_key(vterm_, VTERM_KEY_UP, VTERM_MOD_NONE);  // an escape sequence, unchanged
  vterm_keyboard_key(vterm_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
  EXPECT_EQ(UartReceive(), "\x1b[A\r");
}

TEST_F(Utf8LineTest, ACharacterSplitAcrossReadsArrivesWhole) {
  script_->Feed("a\xe2");
  EXPECT_EQ(UartReceive(), "a");
  script_->Feed("\x95");
  EXPECT_EQ(UartReceive(), "");
  script_->Feed("\x97\xc3");
  EXPECT_EQ(UartReceive(), "\xbb");
  script_->Feed("\xff");  // not UTF-8: cuts the begun character short
  EXPECT_EQ(UartReceive(), "??");
}

TEST_F(Utf8LineTest, TheMarkForACutSequenceWaitsWhenTheReadIsFull) {
  machine::DetachLines();
  script_->Feed(
      "\xe2\x94"
      "ab");
  std::uint8_t one[1];
  std::string got;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(line_->Receive(one), 1u) << i;
    got += static_cast<char>(one[0]);
  }
  EXPECT_EQ(got, "?ab");
  EXPECT_EQ(line_->Receive(one), 0u);
}

TEST_F(Utf8LineTest, ALineThatTakesLittleNeverGetsHalfACharacterTwice) {
  script_->AcceptOnly(4);
  UartSend("\xc4\xc4\xc4");
  EXPECT_EQ(script_->Sent(), "\xe2\x94\x80\xe2");
  EXPECT_TRUE(line_->OutputPending());
  script_->AcceptAll();
  machine::Step();
  EXPECT_EQ(script_->TakeSent(), "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80");
  EXPECT_FALSE(line_->OutputPending());
}

// A paste on a socket waits in the socket while the door's ring is full, as on any socket line.
TEST(Utf8Line, ASocketBelowStillHoldsInputBack) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  {
    std::string error;
    Utf8Line line(OpenDescriptorLine(pair[0], error));
    EXPECT_TRUE(line.CanHoldBack());
  }
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace host
