#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "kit/state/exit_state.h"
#include "kit/state/input_settings.h"
#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/machine/bios.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/memory.h"
#include "support/video/window_driver.h"
#include "tests/fixtures/kit_screen_test.h"

namespace supervision_test {

// A local caller with an hour left, the input defaults of start-up, and an idle service that
// moves the fake clock on by one second each time a loop waits, running whatever the test
// scheduled for that second (keys the sysop types later, for instance).
class SupervisionTest : public testing_support::KitScreenTest {
 protected:
  void SetUp() override {
    KitScreenTest::SetUp();
    current_ = this;
    dos::SetIdleWait(&IdleSecond);
    kit::Caller.UserName = "PAT SYSOP";
    kit::Caller.BoardName = "My Board";
    kit::Caller.TimeAllowed = 60;
    kit::Caller.GraphicsMode = 1;
    kit::StartCallerTime();
    start_seconds_ = kit::SecondsSinceStartDay();
  }
  void TearDown() override {
    dos::SetIdleWait(nullptr);
    current_ = nullptr;
    KitScreenTest::TearDown();
  }

  // Runs code that must end the program; gives the exit code, or -1 when it returned.
  static int ExitCodeOf(const std::function<void()>& code) {
    try {
      code();
    } catch (const dos::ProgramEnded& end) {
      return end.exit_code;
    }
    return -1;
  }

  // Keys as the sysop types them: the BIOS buffer holds 15, so the rest follow whenever a
  // loop waits.
  void TypeText(const std::string& text) {
    for (const char c : text) pending_.push_back(static_cast<std::uint8_t>(c) | 0x1E00);
    FeedKeys();
  }
  void TypeExtended(int scan) {
    pending_.push_back(static_cast<std::uint16_t>(scan << 8));
    FeedKeys();
  }

  // Runs action once the idle service has moved the clock on by that many seconds.
  void At(int seconds, std::function<void()> action) { scheduled_[seconds] = std::move(action); }
  int idle_seconds_ = 0;

  // The caller arrives at another time of day (the date stays), with the minutes given.
  void ArriveAt(int hour, int minute, int second, int minutes_allowed) {
    clock_.Set(hour, minute, second);
    kit::Caller.TimeAllowed = minutes_allowed;
    kit::StartCallerTime();
    start_seconds_ = kit::SecondsSinceStartDay();
  }

  // Whole seconds the clock has run since the test began.
  long Elapsed() const { return kit::SecondsSinceStartDay() - start_seconds_; }

  // The screen row that shows text, 0 when none does.
  static int RowShowing(const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      if (Text(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }

  // How long each wait so far was allowed to sleep, in seconds (the fake clock still moves on
  // by one second a wait).
  const std::vector<double>& IdleAsked() const { return idle_asked_; }

 private:
  static void IdleSecond(double seconds) {
    SupervisionTest* test = current_;
    test->idle_asked_.push_back(seconds);
    machine::StepTicks(1);  // the serial driver moves bytes while the door waits
    test->clock_.Advance(1);
    test->FeedKeys();
    ++test->idle_seconds_;
    const auto it = test->scheduled_.find(test->idle_seconds_);
    if (it != test->scheduled_.end()) it->second();
    // A loop that waits forever would hang the test; stop it after a simulated day.
    if (test->idle_seconds_ > 90000) throw std::runtime_error("the loop never ended");
  }

  void FeedKeys() {
    for (int room = machine::KeyWaiting() ? 0 : 15; room > 0 && !pending_.empty(); --room) {
      machine::PushKey(pending_.front());
      pending_.pop_front();
    }
  }

  static inline SupervisionTest* current_ = nullptr;
  std::vector<double> idle_asked_;  // how long each wait was allowed to sleep
  std::deque<std::uint16_t> pending_;
  std::map<int, std::function<void()>> scheduled_;
  long start_seconds_ = 0;
};

}  // namespace supervision_test
