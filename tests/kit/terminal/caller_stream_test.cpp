// What a caller with a terminal receives, through the serial driver and the UART on the
// hand-stepped machine.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "kit/state/caller_record.h"
#include "kit/state/exit_state.h"
#include "kit/state/input_settings.h"
#include "kit/state/output_state.h"
#include "kit/state/supervision_hooks.h"
#include "kit/state/text_utility_state.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/one_key_prompts.h"
#include "kit/terminal/output.h"
#include "kit/terminal/prompts.h"
#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/text_colours.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/script_line.h"
#include "tests/kit/terminal/terminal_fixture.h"

namespace {

using kit::Caller;

// These outlive a single test: SetUp points them at the fixture's clock and line, and TearDown
// clears them once the idle routine is gone.
dos::FakeClock* idle_clock = nullptr;
testing_support::ScriptLine* idle_line = nullptr;
int idle_passes = 0;
int accept_after_passes = 0;  // the caller's side takes bytes again after this many waits

// While the door waits, the machine moves bytes and the clock goes on.
void StepWhileIdle(double) {
  if (++idle_passes == accept_after_passes) idle_line->AcceptAll();
  machine::StepTicks(1);
  idle_clock->Advance(1);
  // A wait that never ends would hang the test; stop it after a simulated day.
  if (idle_passes > 90000) throw std::runtime_error("the wait never ended");
}

class CallerStreamTest : public terminal_test::TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    Caller.PortSpeed = 2400;
    Caller.ComPort = 1;
    Caller.DataBits = 8;
    Caller.GraphicsMode = 1;
    // The exit writes nothing back for this type, so a test that ends the door leaves no drop
    // file.
    Caller.DropFileType = "LOCAL";
    kit::Exit.ExitLine1 = "Bye";
    kit::OpenCommPort("", "");
    machine::StepTicks(2);  // the tick service takes the first modem status sample
    idle_clock = &clock_;
    idle_line = &line_;
    // Reset before the idle routine goes in, since a count left from an earlier test would open
    // the line at the wrong pass.
    idle_passes = accept_after_passes = 0;
    // Takes the place of the base fixture's routine, which advances the clock but moves no bytes.
    dos::SetIdleWait(StepWhileIdle);
  }
  void TearDown() override {
    // Goes first, because StepWhileIdle follows the two pointers cleared next.
    dos::SetIdleWait(nullptr);
    idle_clock = nullptr;
    idle_line = nullptr;
    machine::DetachLines();
    TerminalTest::TearDown();
  }

  // Everything the caller got since the last call.
  std::string Received() {
    // Gives bytes still on their way through the driver and the UART time to reach the line.
    machine::StepTicks(4);
    return line_.TakeSent();
  }

  void DropCarrier() {
    line_.SetStatus({.dcd = false, .cts = true, .dsr = true, .ri = false});
    machine::StepTicks(2);
  }

  testing_support::ScriptLine line_;
};

// The hooks as a program that installs no supervision has them, for as long as it lives.
class NoSupervision {
 public:
  NoSupervision() { kit::Supervision = {}; }
  ~NoSupervision() { kit::Supervision = installed_; }
  NoSupervision(const NoSupervision&) = delete;
  NoSupervision& operator=(const NoSupervision&) = delete;

 private:
  kit::SupervisionHooks installed_ = kit::Supervision;
};

TEST_F(CallerStreamTest, ColourCodesBecomeAnsiSequences) {
  // 0C is light red on black, 1;31;40, and 1F is white on blue, 1;37;44. Blink, inverse and normal
  // send 5, 7 and 0 alone, without repeating the colour. Background 8 goes out as 18, and the
  // empty pair @@ sends nothing.
  kit::WriteCodedText("A@X0CB\r\n@X1F@Xb7@Xi@Xn@X8F@@x");
  EXPECT_EQ(Received(), "A\x1b[1;31;40mB\r\n\x1b[1;37;44m\x1b[5m7\x1b[7m\x1b[0m\x1b[1;37;18mx");
  EXPECT_EQ(Attr(2, 1), 31 + 128);  // the 7 blinks locally

  Caller.GraphicsMode = 2;
  kit::WriteCodedText("@X0C!");
  EXPECT_EQ(Received(), "\x1b[1;31;40m!");
}

TEST_F(CallerStreamTest, NoGraphicsNoSequences) {
  Caller.GraphicsMode = 0;
  kit::WriteCodedText("A@X0CB@Xb@Xi@XnC");
  kit::PrintInColour("D", 0, 1, machine::kYellow);
  // The codes are still taken out of the text and still colour the local screen; only the
  // sequences are held back.
  EXPECT_EQ(Received(), "ABCD\r\n");
  EXPECT_EQ(Attr(1, 2), machine::kLightRed);
  EXPECT_EQ(Attr(1, 4), machine::kYellow);
  EXPECT_EQ(kit::Output.CurrentForeground, 14);
}

TEST_F(CallerStreamTest, PlainTextWaitsForRoomAndLosesNothing) {
  // Nothing leaves until the fifth idle pass, so the writer has to wait in the middle of the text.
  // The numbered lines would show a lost, doubled or swapped piece.
  line_.AcceptOnly(0);
  accept_after_passes = 5;
  std::string text;
  for (int i = 0; text.size() < 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
  kit::WriteCodedText(text);
  EXPECT_GE(idle_passes, 5);
  EXPECT_EQ(Received(), text);
}

TEST_F(CallerStreamTest, PrintInColourBeepAndLineEnds) {
  // The first number counts beeps and the second line ends, so 1 and 2 give one BEL and two CR LF
  // pairs.
  kit::PrintInColour("Hi", 1, 2, machine::kYellow);
  EXPECT_EQ(Received(), "\x1b[1;33;40mHi\x07\r\n\r\n");
  kit::PrintInColour("So", 0, 0, kit::kKeepColour);
  EXPECT_EQ(Received(), "So");
  EXPECT_EQ(kit::Output.CurrentForeground, 14);
}

TEST_F(CallerStreamTest, MacrosReachTheCaller) {
  // The name holds a colour code, which must go out as plain characters: a macro's value is not
  // scanned again.
  Caller.UserName = "A@X0CB";
  Caller.SecurityLevel = 10;
  kit::WriteCodedText("@USER@/@SECURITY@@BEEP@.");
  EXPECT_EQ(Received(), "A@X0CB/ 10\x07.");
}

TEST_F(CallerStreamTest, ClearScreenSendsOnlyAFormFeed) {
  std::string sequence;
  // The sequence is only handed back in the argument, so the form feed is all the caller gets.
  kit::SelectColour(sequence, machine::kYellow, machine::kBlue);
  kit::ClearScreen();
  EXPECT_EQ(Received(), "\f");
  kit::WriteCodedText("x@CLS@y");
  EXPECT_EQ(Received(), "x\fy");
}

TEST_F(CallerStreamTest, ErasingAndTakingBack) {
  kit::WriteCodedText("abc");
  std::string line = "c";
  // Takes back the c, and the next call the remaining a and b: three times backspace, space,
  // backspace. With an empty line and the cursor at the left edge, both calls send nothing.
  kit::TakeBackCharacter(line);
  kit::EraseToLineStart();
  EXPECT_EQ(Received(), "abc\b \b\b \b\b \b");
  line.clear();
  kit::TakeBackCharacter(line);
  kit::EraseToLineStart();
  EXPECT_EQ(Received(), "");
}

TEST_F(CallerStreamTest, MoreAnsweredByTheCaller) {
  // An x is none of the offered letters and counts as Y.
  line_.Feed("x");
  kit::WriteCodedText("@MORE@Z");
  const std::string got = Received();
  const std::string prompt =
      "\x1b[1;33;40mMore [\x1b[1;31;40mY\x1b[1;33;40m]es, [\x1b[1;31;40mN\x1b[1;33;40m]o, "
      "[\x1b[1;31;40mC\x1b[1;33;40m]ontinous? ";
  EXPECT_EQ(got.substr(0, prompt.size()), prompt);
  // The echoed key, then the whole line taken back; no CR LF anywhere.
  const std::size_t shown = std::string("More [Y]es, [N]o, [C]ontinous? x").size();
  std::string erase;
  for (std::size_t i = 0; i < shown; ++i) erase += "\b \b";
  EXPECT_TRUE(got.ends_with("x" + erase + "Z")) << got;
  EXPECT_EQ(got.find('\r'), std::string::npos);
  EXPECT_EQ(kit::Input.Answer, "Y");
  EXPECT_EQ(kit::Utility.UtilityResult, "Y");
  EXPECT_EQ(Shown(1), "Z");
}

TEST_F(CallerStreamTest, CallerAndLocalKeyInOneCall) {
  line_.Feed("r");
  // The byte has to come through the UART first, because RemoteKey does not wait for one.
  machine::StepTicks(2);
  EXPECT_EQ(kit::RemoteKey(), "r");
  kit::Input.Answer = "kept";
  line_.Feed("s");
  machine::StepTicks(2);
  Type('L');
  // With a key waiting on each side the local one wins, yet the caller's is read in the same call
  // and dropped.
  EXPECT_EQ(kit::GetKey(), "L");
  EXPECT_EQ(kit::Input.Answer, "L");
  // The caller's character was taken and is gone.
  EXPECT_EQ(kit::RemoteKey(), "");
  line_.Feed("t");
  machine::StepTicks(2);
  EXPECT_EQ(kit::GetKey(), "t");
}

TEST_F(CallerStreamTest, LocalModeSendsNothingAndNeverTestsTheCarrier) {
  // Speed 1 marks a local session. The carrier is down as well, so a carrier test would end the
  // door here and fail the test.
  Caller.PortSpeed = 1;
  line_.SetStatus({.dcd = false, .cts = true, .dsr = true, .ri = false});
  machine::StepTicks(2);
  kit::WriteCodedText("@X0Ca@BEEP@@CLS@b");
  kit::WriteLineEnds(1);
  kit::ClearScreen();
  EXPECT_EQ(Received(), "");
  EXPECT_EQ(Shown(1), "");
}

TEST_F(CallerStreamTest, CarrierLostAfterTheText) {
  kit::WriteCodedText("x");
  EXPECT_EQ(kit::Exit.CarrierLost, 0);
  line_.SetStatus({.dcd = false, .cts = true, .dsr = true, .ri = false});
  machine::StepTicks(2);
  // Stays -1 if the door never ends, which tells that apart from exit code 0.
  int ended = -1;
  try {
    kit::WriteCodedText("abc");
  } catch (const dos::ProgramEnded& end) {
    ended = end.exit_code;
  }
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(kit::Exit.CarrierLost, 1);
  EXPECT_EQ(Caller.PortSpeed, 1);
  // The text is shown in full before the carrier is tested; the message then gets a row of its
  // own.
  EXPECT_EQ(Shown(1), "xabc");
  EXPECT_EQ(Shown(2), "Carrier Dropped...");
  EXPECT_EQ(Attr(2, 1), machine::kLightRed);
}

}  // namespace

// A program or a test that installs no supervision still writes, reads keys, asks its one-key
// questions and loses its caller: nothing redraws or warns, nothing waits for the key, and
// nothing ends the door.
TEST_F(CallerStreamTest, WithoutSupervisionTheEngineAndTheKeysStillWork) {
  const NoSupervision none;
  kit::PrintInColour("Hi", 0, 1, machine::kYellow);
  line_.Feed("k");
  machine::StepTicks(2);
  EXPECT_EQ(kit::GetKey(), "k");
  kit::PressAnyKey();
  EXPECT_EQ(kit::Input.Answer, "k");
  const std::string got = Received();
  EXPECT_TRUE(got.starts_with("\x1b[1;33;40mHi\r\n\x1b[1;33;40m        ")) << got;
  std::string erase;  // the whole prompt taken back
  for (std::size_t i = 0; i < std::string("Press [ANY KEY] to continue:").size() + 25; ++i)
    erase += "\b \b";
  EXPECT_TRUE(got.ends_with("] to continue:" + erase)) << got;
  EXPECT_EQ(Shown(1), "Hi");
  EXPECT_EQ(Shown(2), "");

  // Carrier up, CTS low for good: a full ring is given up after its minute.
  line_.SetStatus({.dcd = true, .cts = false, .dsr = true, .ri = false});
  machine::StepTicks(2);
  kit::SendToCaller(std::string(8192, 'a'));
  kit::SendToCaller("more");
  EXPECT_GE(idle_passes, 60);
  EXPECT_LE(idle_passes, 62);

  DropCarrier();
  kit::WriteCodedText("@X0Cgone");
  EXPECT_EQ(kit::GetKey(), "");
  EXPECT_EQ(Shown(2), "gone");
  EXPECT_EQ(Caller.PortSpeed, 2400);
}
