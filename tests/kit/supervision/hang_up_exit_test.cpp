// A hang-up from the host (a signal) ends a visit as a lost carrier does.
#include "kit/supervision/hang_up_exit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "kit/state/caller_record.h"
#include "kit/state/exit_state.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/output.h"
#include "platform/dos/hang_up.h"
#include "platform/dos/services.h"
#include "platform/host/base/signals.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine_thread.h"
#include "tests/fixtures/com1_caller_test.h"

namespace {

using kit::Caller;
using kit::Exit;

class HangUpSignalTest : public supervision_test::Com1CallerTest {
 protected:
  void SetUp() override {
    Com1CallerTest::SetUp();
    host::InstallSignalHandlers();
    host::ResetSignals();
    hooks_run = 0;
    kit::InstallHangUpExit([] { ++hooks_run; });
  }
  void TearDown() override {
    dos::SetHangUpHandler(nullptr);
    host::ResetSignals();
    Com1CallerTest::TearDown();
  }
  static inline int hooks_run = 0;
};

TEST_F(HangUpSignalTest, EachSignalEndsARemoteVisitThroughTheCarrierLoss) {
  for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
    SetUp();
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    Open();
    const int ier_before_open = 0, mcr_before_open = 0;
    raise(signal);
    EXPECT_EQ(ExitCodeOf([] { kit::PauseSeconds(30); }), 0) << signal;
    EXPECT_LE(Elapsed(), 1) << signal;
    EXPECT_EQ(hooks_run, 1) << signal;
    EXPECT_EQ(Exit.CarrierLost, 1);
    EXPECT_EQ(Caller.PortSpeed, 1);
    const int row = RowShowing("Carrier Dropped...");
    ASSERT_GT(row, 0) << signal;
    EXPECT_EQ(Shown(row + 1), "Bye");
    // The driver's clean-up at the end gave the UART back as it was found.
    EXPECT_EQ(machine::In(0x3F9), ier_before_open);
    EXPECT_EQ(machine::In(0x3FC), mcr_before_open);
    TearDown();
  }
}

// The board's signal right after the caller's quip and Enter: what the line brought in before
// it is the caller's last words, as before a dropped line, even on a line that still shows its
// carrier; the carrier loss ends the door after them.
TEST_F(HangUpSignalTest, KeysInBeforeTheSignalAreTheCallersLastWords) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  line_.Feed("bye\r");
  machine::StepTicks(3);
  raise(SIGHUP);
  ReadQuip();
  EXPECT_EQ(kit::Input.Answer, "bye");
  EXPECT_EQ(hooks_run, 1);
  EXPECT_EQ(RowShowing("Carrier Dropped..."), 0);
  EXPECT_EQ(ExitCodeOf([] { kit::PrintText("@X0FStored.", 1); }), 0);
  EXPECT_EQ(Exit.CarrierLost, 1);
  EXPECT_GT(RowShowing("Carrier Dropped..."), 0);
}

TEST_F(HangUpSignalTest, ALocalVisitEndsTheSameWay) {
  Caller.PortSpeed = 1;
  raise(SIGTERM);
  std::string key;
  EXPECT_EQ(ExitCodeOf([] { dos::Idle(); }), 0);
  EXPECT_EQ(hooks_run, 1);
  EXPECT_EQ(Exit.CarrierLost, 1);
  EXPECT_EQ(Shown(RowShowing("Carrier Dropped...") + 1), "Bye");
}

}  // namespace
