#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "kit/startup/caller_record.h"
#include "kit/supervision/exit_state.h"
#include "kit/supervision/input_settings.h"
#include "kit/supervision/time_accounting.h"
#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/machine/bios.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/memory.h"
#include "support/video/window_driver.h"
#include "tests/support/pc_test.h"

namespace supervision_test {

// A local caller with an hour left, the input defaults of start-up, and an idle service that
// moves the fake clock on by one second each time a loop waits, running whatever the test
// scheduled for that second (keys the sysop types later, for instance).
class SupervisionTest : public testing_support::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    int error = 0;
    video::DefineWindow(1, 0, 1, 1, 23, 80, error);
    video::EnableAnsi(1, error);
    video::DefineWindow(2, 0, 24, 1, 25, 80, error);
    video::EnableAnsi(2, error);
    kit::Caller.PortSpeed = 1;
    current_ = this;
    dos::SetIdleWait(&IdleSecond);
    kit::Caller.UserName = "PAT SYSOP";
    kit::Caller.BoardName = "My Board";
    kit::Caller.TimeAllowed = 60;
    kit::Caller.GraphicsMode = 1;
    kit::StartCallerTime();
    start_seconds_ = kit::SecondsSinceStartDay();
    for (int code = 1; code <= 255; ++code) kit::Input.AllowedKeys += static_cast<char>(code);
    kit::Input.AllKeys = kit::Input.AllowedKeys;
    kit::Input.KeyboardTimeout = 300;
    kit::Input.InputColour = 11;
  }
  void TearDown() override {
    dos::SetIdleWait(nullptr);
    current_ = nullptr;
    PcTest::TearDown();
  }

  static std::uint16_t CellOffset(int row, int column) {
    return static_cast<std::uint16_t>(((row - 1) * 80 + (column - 1)) * 2);
  }
  static char Char(int row, int column) {
    return static_cast<char>(machine::Peek(machine::VideoMemorySegment(), CellOffset(row, column)));
  }
  static int Attr(int row, int column) {
    return machine::Peek(machine::VideoMemorySegment(),
                         static_cast<std::uint16_t>(CellOffset(row, column) + 1));
  }
  // Columns first..last of a screen row, straight from video memory.
  static std::string Text(int row, int first = 1, int last = 80) {
    std::string text;
    for (int c = first; c <= last; ++c) text += Char(row, c);
    return text;
  }
  // The row without the blanks at its end.
  static std::string Shown(int row) {
    std::string text = Text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static void Cursor(int& row, int& column) {
    int error = 0;
    video::GetCursor(1, row, column, error);
  }
  static void Type(char c, std::uint8_t scan = 0x1E) {
    machine::PushKey(static_cast<std::uint16_t>(scan << 8 | static_cast<std::uint8_t>(c)));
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

 private:
  static void IdleSecond() {
    SupervisionTest* test = current_;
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
  std::deque<std::uint16_t> pending_;
  std::map<int, std::function<void()>> scheduled_;
  long start_seconds_ = 0;
};

}  // namespace supervision_test
