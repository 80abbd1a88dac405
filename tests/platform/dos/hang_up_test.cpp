/*
 * Raises real signals in the test process and checks that the next keyboard poll or idle call acts
 * on them: it calls the hang-up handler if one is set, otherwise it throws dos::ProgramEnded.
 * Signal state is reset around each test.
 */
#include "platform/dos/hang_up.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/dos/keyboard.h"
#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/host/base/signals.h"
#include "tests/fixtures/dos_fixture.h"

namespace {

class HangUpTest : public dos_testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    host::InstallSignalHandlers();
    host::ResetSignals();
    hang_ups = 0;
  }
  void TearDown() override {
    dos::SetHangUpHandler(nullptr);
    host::ResetSignals();
    DosTest::TearDown();
  }
  static int hang_ups;
  static void CountHangUp() {
    ++hang_ups;
    dos::Idle();  // the carrier-loss exit polls too; it must not come back here
  }
};
int HangUpTest::hang_ups = 0;

TEST_F(HangUpTest, ASignalReachesTheHandlerOnceFromInKeyOrIdle) {
  dos::SetHangUpHandler(CountHangUp);
  EXPECT_EQ(dos::InKey(), "");
  EXPECT_EQ(hang_ups, 0);
  raise(SIGHUP);
  dos::InKey();
  dos::InKey();
  EXPECT_EQ(hang_ups, 1);

  // Clears the first signal, so the step from 1 to 2 comes from SIGTERM, noticed this time through
  // Idle.
  host::ResetSignals();
  raise(SIGTERM);
  dos::Idle();
  EXPECT_EQ(hang_ups, 2);
}

TEST_F(HangUpTest, WithoutAHandlerTheProgramEnds) {
  raise(SIGINT);
  EXPECT_THROW(dos::InKey(), dos::ProgramEnded);
}

}  // namespace
