#include "platform/host/lines/line_utf8_input.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/machine.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/line_test_support.h"
#include "tests/fixtures/script_line.h"

namespace host {
namespace {

using namespace line_test;
using namespace std::chrono_literals;

// The input-only UTF-8 line at COM1 over a scripted line, on a clock the test moves.
class Utf8InputLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto script = std::make_unique<testing_support::ScriptLine>();
    script_ = script.get();
    line_ = std::make_unique<Utf8InputLine>(std::move(script), [this] { return now_; });
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, line_.get()));
  }
  void TearDown() override { machine::PowerOn(); }

  std::string Typed(const std::string& bytes) {
    script_->Feed(bytes);
    return UartReceive();
  }

  machine::MonoTime now_ = machine::MonoTime{} + 1000s;
  testing_support::ScriptLine* script_ = nullptr;
  std::unique_ptr<Utf8InputLine> line_;
};

TEST_F(Utf8InputLineTest, OutputStaysCodePage437) {
  UartSend("\xc9\xcd\xbb \x82\x1b[2J\xff");
  EXPECT_EQ(script_->TakeSent(), "\xc9\xcd\xbb \x82\x1b[2J\xff");
}

// A UTF-8 caller's and a code page 437 caller's letters through one entry.
TEST_F(Utf8InputLineTest, BothCallersLettersArriveAsTheyMeantThem) {
  EXPECT_EQ(Typed("Caf\xc3\xa9!"), "Caf\x82!");
  EXPECT_EQ(Typed("Caf\x82!"), "Caf\x82!");
  EXPECT_EQ(line_->Deadline(), std::nullopt);
}

// The first byte of a sequence waits a moment for the rest; a code page 437 caller's frame piece
// (C6h) answers the one-key question once the moment has passed.
TEST_F(Utf8InputLineTest, ALeadByteAloneIsItselfAfterTheWait) {
  EXPECT_EQ(Typed("\xc6"), "");
  ASSERT_EQ(line_->Deadline(), now_ + Utf8InputLine::kLeadWait);
  now_ += Utf8InputLine::kLeadWait - 1ms;
  EXPECT_EQ(UartReceive(), "");
  now_ += 1ms;
  EXPECT_EQ(UartReceive(), "\xc6");
  EXPECT_EQ(line_->Deadline(), std::nullopt);
  // The rest of a character that comes within the moment completes it.
  EXPECT_EQ(Typed("\xe2\x94"), "");
  now_ += 50ms;
  EXPECT_EQ(Typed("\x80"), "\xc4");
  // A new sequence begun in the bytes that ended one waits its own full moment.
  EXPECT_EQ(Typed("\xe2"), "");
  now_ += 60ms;
  EXPECT_EQ(Typed("\x94\x80\xe2"), "\xc4");
  ASSERT_EQ(line_->Deadline(), now_ + Utf8InputLine::kLeadWait);
  now_ += Utf8InputLine::kLeadWait;
  EXPECT_EQ(UartReceive(), "\xe2");
}

}  // namespace
}  // namespace host
