#pragma once

#include "platform/machine/machine_thread.h"

namespace host {

// How the machine thread sleeps in the program: in poll() on the lines' descriptors together
// with an eventfd that WakeMachine writes and a timerfd that WakeBy sets, until the earliest
// deadline. When the machine thread says its last pass moved what the program may be waiting
// for (a caller's byte, room in a transmit ring, a carrier change), the next sleep first ends
// the program thread's event wait, so a door waiting for any of those goes on at once; every
// other wake-up leaves the program thread asleep.
class LineWaiter : public machine::Waiter {
 public:
  LineWaiter();
  ~LineWaiter() override;
  LineWaiter(const LineWaiter&) = delete;
  LineWaiter& operator=(const LineWaiter&) = delete;

  void Wait(std::span<const machine::WaitDescriptor> descriptors,
            std::optional<machine::MonoTime> deadline) override;
  void Wake() override;
  void WakeBy(machine::MonoTime when) override;
  void LinesMoved() override { lines_moved_ = true; }

 private:
  int wake_;                  // eventfd
  int timer_;                 // timerfd on the monotonic clock
  bool lines_moved_ = false;  // the machine thread's last pass moved something
};

// The one the program's machine thread uses; AttachLines installs it.
LineWaiter& ProgramLineWaiter();

}  // namespace host
