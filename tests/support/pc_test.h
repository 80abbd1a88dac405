#pragma once

#include <gtest/gtest.h>

#include "kit/state/kit_state.h"
#include "kit/supervision/install_supervision.h"
#include "platform/dos/clock.h"
#include "platform/dos/services.h"
#include "platform/machine/machine.h"
#include "support/video/window_driver.h"

namespace testing_support {

// A freshly powered-on PC with DOS, a stopped clock at 10:00:00 on 06-15-2026 (a Monday) and
// the kit's state as at program start.
class PcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::PowerOn();
    dos::InstallDos();
    video::ResetVideoDriver();
    kit::ResetKitState();
    kit::InstallSupervision();
    clock_ = dos::FakeClock(dos::ClockReading{2026, 6, 15, 10, 0, 0, 0, 1});
    dos::SetClock(&clock_);
  }
  void TearDown() override { dos::SetClock(nullptr); }

  dos::FakeClock clock_;
};

}  // namespace testing_support
