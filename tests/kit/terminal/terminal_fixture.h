#pragma once

#include <string>

#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "platform/dos/clock.h"
#include "platform/dos/services.h"
#include "tests/fixtures/kit_screen_test.h"

namespace terminal_test {

// A prompt that never gets its key must not hang a test: time goes on while the door waits,
// so the keyboard limit ends the door instead.
inline dos::FakeClock* waiting_clock = nullptr;
inline void TimePassesWhileIdle(double) { waiting_clock->Advance(1); }

// A local caller with 30 minutes from 10:00 on the PC after start-up.
class TerminalTest : public testing_support::KitScreenTest {
 protected:
  void SetUp() override {
    KitScreenTest::SetUp();
    waiting_clock = &clock_;
    dos::SetIdleWait(TimePassesWhileIdle);
    kit::Caller.TimeAllowed = 30;
    kit::StartCallerTime();
  }

  void TearDown() override {
    dos::SetIdleWait(nullptr);
    KitScreenTest::TearDown();
  }
};

}  // namespace terminal_test
