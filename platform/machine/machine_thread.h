#pragma once

#include <chrono>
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
  // From any thread: the Wait under way, or the next one, returns by `when` at the latest,
  // without the thread being woken now; a later call replaces the time. A waiter without a
  // timer of its own wakes the thread now.
  virtual void WakeBy(MonoTime) { Wake(); }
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
// A UART's wire has bytes for its line: the machine thread must move them, unless the
// program's own pass (below) is moving them now.
void WakeMachineToPump();

// Work the program hands to the machine thread, to run there with interrupts disabled as an
// interrupt service runs: the program goes on without waiting for the interrupt flag while the
// machine thread holds it. Work posted again before it ran runs once. Without the thread, or
// on it, the work runs at once. At most kMaxPostedWork different (work, argument) pairs.
//
// The first work after the program last waited (an echo, a burst's first bytes) runs at once:
// while the machine thread sleeps, on the caller's thread, which hands what it made to the lines
// and sends it (it reads no line: that stays the machine thread's), and wakes the machine
// thread only for what is left to it (an interrupt, a line that took less than it was given, a
// change the program has to hear of). Work handed over after that in the same burst is the
// machine thread's: with a processor of its own it is woken for it and works beside the
// program; on one processor (MachineOptions::processors) the work gathers and is done in one
// go, by the machine thread kGatherTime later at the latest, or on the program's thread when
// the program waits (SendGatheredOutput, which a full transmit ring leads to). Either way a long
// listing costs a pass and a write per ringful rather than one per text, and a program with no
// processor to spare is not taken off it for each.
using PostedWork = void (*)(int argument);
inline constexpr int kMaxPostedWork = 8;
inline constexpr std::chrono::milliseconds kGatherTime{5};
void RunOnMachine(PostedWork work, int argument);

// The program is about to wait: what gathered is done and sent now, and the next work it hands
// over is the first of a new burst. Any thread but the machine thread's.
void SendGatheredOutput();

// Hand-stepped mode (no thread running). Step moves bytes and modem status between the UARTs
// and their lines and delivers pending interrupts, until nothing moves. StepTicks runs n timer
// ticks, each followed by a Step. Interrupts are not delivered while the calling thread has
// them disabled.
void Step();
void StepTicks(int n);

}  // namespace machine
