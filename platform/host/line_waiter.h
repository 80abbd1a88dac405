#pragma once

#include "platform/machine/machine_thread.h"

namespace host {

// How the machine thread sleeps in the program: in poll() on the lines' descriptors together
// with an eventfd that WakeMachine writes, until the earliest deadline. When a line's descriptor
// or a deadline of the running tick woke it, the pass that followed may have brought a caller's
// byte, room in a transmit ring or a carrier change: before sleeping again it ends the program
// thread's event wait, so a door waiting for any of those goes on at once. Its own wake-ups
// (WakeMachine) and an idle line's deadlines leave the program thread asleep.
class LineWaiter : public machine::Waiter {
 public:
  LineWaiter();
  ~LineWaiter() override;
  LineWaiter(const LineWaiter&) = delete;
  LineWaiter& operator=(const LineWaiter&) = delete;

  void Wait(std::span<const machine::WaitDescriptor> descriptors,
            std::optional<machine::MonoTime> deadline) override;
  void Wake() override;
  void LinesMoved() override { lines_moved_ = true; }

 private:
  int wake_;                  // eventfd
  bool lines_moved_ = false;  // the last sleep ended for a line or the tick
};

// The one the program's machine thread uses; AttachLines installs it.
LineWaiter& ProgramLineWaiter();

}  // namespace host
