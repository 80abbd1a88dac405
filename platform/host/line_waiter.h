#pragma once

#include "platform/machine/machine_thread.h"

namespace host {

// How the machine thread sleeps in the program: in poll() on the lines' descriptors together
// with an eventfd that WakeMachine writes, until the earliest deadline.
class LineWaiter : public machine::Waiter {
 public:
  LineWaiter();
  ~LineWaiter() override;
  LineWaiter(const LineWaiter&) = delete;
  LineWaiter& operator=(const LineWaiter&) = delete;

  void Wait(std::span<const machine::WaitDescriptor> descriptors,
            std::optional<machine::MonoTime> deadline) override;
  void Wake() override;

 private:
  int wake_;  // eventfd
};

// The one the program's machine thread uses; AttachLines installs it.
LineWaiter& ProgramLineWaiter();

}  // namespace host
