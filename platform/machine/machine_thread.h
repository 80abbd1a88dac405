#pragma once

#include <optional>
#include <span>

#include "platform/machine/line.h"

namespace machine {

// The machine runs in one of two ways. In the program, one background thread moves bytes
// between the UARTs and their lines, runs the timer tick and delivers interrupts, holding the
// interrupt-flag lock while a handler runs. In unit tests nothing runs by itself: the test
// steps the machine by hand, and every interrupt is delivered inside Step on the test's thread.

// What the machine thread sleeps on: a descriptor with the readiness it waits for.
struct WaitDescriptor {
  int descriptor = -1;
  bool read = false;
  bool write = false;
};

// How the machine thread sleeps. The host supplies one that polls the descriptors together
// with a wake-up descriptor of its own; the built-in one knows no descriptors and sleeps on a
// condition variable (enough for lines that call WakeMachine).
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns when a descriptor is ready, Wake was called (since the last return), or at the
  // deadline (none: no time limit).
  virtual void Wait(std::span<const WaitDescriptor> descriptors,
                    std::optional<MonoTime> deadline) = 0;
  // From any thread.
  virtual void Wake() = 0;
  // On the machine thread, after a pass that moved bytes or modem status between a UART and
  // its line and before the next Wait: what the program waits for (a byte, room in a transmit
  // ring, the carrier) may have changed, whatever woke the thread.
  virtual void LinesMoved() {}
};

// nullptr: the built-in waiter. Set it while the thread is stopped.
void SetWaiter(Waiter* waiter);

// Starts the machine thread; the tick's clock starts with it. Attach the lines first.
void StartMachineThread();
// Stops and joins it; PowerOn calls it, so a test never leaves a thread behind.
void StopMachineThread();
bool MachineThreadRunning();

// Something changed that the machine thread must look at (a UART register, a line's state).
// Any thread; does nothing while the machine is stepped by hand.
void WakeMachine();

// Work the program hands to the machine thread, to run there with interrupts disabled as an
// interrupt service runs: the program goes on without waiting for the interrupt flag while the
// machine thread holds it. Work posted again before it ran runs once. Without the thread, or
// on it, the work runs at once; while the thread sleeps, the caller runs it and moves what it
// made to the lines, then wakes the thread. At most kMaxPostedWork different (work, argument)
// pairs.
using PostedWork = void (*)(int argument);
inline constexpr int kMaxPostedWork = 8;
void RunOnMachine(PostedWork work, int argument);

// Hand-stepped mode (no thread running). Step moves bytes and modem status between the UARTs
// and their lines and delivers pending interrupts, until nothing moves. StepTicks runs n timer
// ticks, each followed by a Step. Interrupts are not delivered while the calling thread has
// them disabled.
void Step();
void StepTicks(int n);

}  // namespace machine
