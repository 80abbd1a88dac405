#include "platform/machine/machine_thread.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/pic.h"
#include "platform/machine/timer_tick.h"
#include "platform/machine/uart.h"

namespace machine {

namespace {

// Sleeps on a condition variable; descriptors are left to a host's waiter.
class BuiltInWaiter : public Waiter {
 public:
  void Wait(std::span<const WaitDescriptor>, std::optional<MonoTime> deadline) override {
    std::unique_lock lock(mutex_);
    // Looked at again after every notification: a WakeBy may have brought the time forward.
    while (!wake_) {
      const std::optional<MonoTime> until = Earlier(deadline, wake_by_);
      if (!until) {
        woken_.wait(lock);
      } else if (std::chrono::steady_clock::now() >= *until) {
        break;
      } else {
        woken_.wait_until(lock, *until);
      }
    }
    if (wake_by_ && std::chrono::steady_clock::now() >= *wake_by_) wake_by_.reset();
    wake_ = false;
  }
  void Wake() override {
    {
      std::lock_guard lock(mutex_);
      wake_ = true;
    }
    woken_.notify_one();
  }
  void WakeBy(MonoTime when) override {
    {
      std::lock_guard lock(mutex_);
      wake_by_ = when;
    }
    woken_.notify_one();
  }

 private:
  static std::optional<MonoTime> Earlier(std::optional<MonoTime> a, std::optional<MonoTime> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
  std::optional<MonoTime> wake_by_;
};

BuiltInWaiter built_in_waiter;
Waiter* waiter = &built_in_waiter;

// The thread and its stop request. Destroyed at exit, it stops a thread the host left running.
struct MachineThread {
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<bool> stop{false};
  MonoTime tick_start;
  std::int64_t ticks_run = 0;
  ~MachineThread() { StopMachineThread(); }
};

MachineThread machine_thread;

// Wakes are coalesced: while one is on its way, more of them would only cost system calls.
// The machine thread clears the mark before it looks at anything, so a change made after
// that sends a new one.
std::atomic<bool> wake_sent{false};

// The machine thread wakes itself for free: a change it made (a handler's THR write, a byte
// it moved) is looked at in one more pass rather than through the waiter.
thread_local bool on_machine_thread = false;
thread_local bool look_again = false;

// Held by whoever moves bytes between the UARTs and their lines: the machine thread, except
// while it sleeps, when a program thread that handed it work may do that pass itself.
std::mutex pass_lock;
// Such a pass put bytes into a ring or saw the modem status change: the machine thread, which
// delivers the interrupts that follow, tells the waiter after its own next pass.
std::atomic<bool> caller_moved_lines{false};
// Set on a program thread during such a pass: the wake-ups its steps ask for wait until it is
// over, and only those that leave the machine thread something to do wake it then.
thread_local bool in_callers_pass = false;
thread_local bool wake_asked = false;
// Output gathering (see RunOnMachine). The program has handed output over since it last
// waited: what it hands over next is posted and gathers.
std::atomic<bool> burst_begun{false};
// Posted work that gathers has the waiter's WakeBy on its way; the machine thread clears it
// before it runs what was posted.
std::atomic<bool> gather_armed{false};

// Posted work: an entry is filled in once, by the first post of its pair, and then only its
// mark changes. `any_posted` saves the machine thread a look at every mark on each pass.
struct PostedEntry {
  std::atomic<PostedWork> work{nullptr};
  int argument = 0;
  std::atomic<bool> posted{false};
};
std::array<PostedEntry, kMaxPostedWork> posted_work;
std::atomic<bool> any_posted{false};
std::mutex new_entry_lock;

PostedEntry& EntryFor(PostedWork work, int argument) {
  for (PostedEntry& e : posted_work) {
    const PostedWork w = e.work.load(std::memory_order_acquire);
    if (w == nullptr) break;
    if (w == work && e.argument == argument) return e;
  }
  std::lock_guard lock(new_entry_lock);
  for (PostedEntry& e : posted_work) {
    const PostedWork w = e.work.load(std::memory_order_acquire);
    if (w == work && e.argument == argument) return e;
    if (w == nullptr) {
      e.argument = argument;
      e.work.store(work, std::memory_order_release);
      return e;
    }
  }
  std::abort();  // more pairs than the table holds: a fault of the caller
}

void RunPostedWork() {
  if (!any_posted.load() || !any_posted.exchange(false)) return;
  for (PostedEntry& e : posted_work) {
    const PostedWork work = e.work.load(std::memory_order_acquire);
    if (work == nullptr) break;
    if (e.posted.load() && e.posted.exchange(false)) {
      InterruptsOff off;
      work(e.argument);
    }
  }
}

// Returns whether any interrupt was delivered.
bool DeliverInterrupts() {
  // In hand-stepped mode a test that holds CLI keeps interrupts pending, as the CPU would.
  if (!machine_thread.running && InterruptsDisabled()) return false;
  bool delivered = false;
  for (;;) {
    Cli();  // on the machine thread this waits while the program has interrupts disabled
    const auto vector = AcknowledgeInterrupt();
    if (vector) RunInterrupt(*vector);
    Sti();
    if (!vector) return delivered;
    delivered = true;
  }
}

// Bytes and interrupts until both are quiet: a handler's THR write needs another pump, a byte
// moved by the pump may raise another interrupt. A line that never stops sending gets a
// bounded share, so ticks and the other lines still get their turn.
// Returns whether any bytes or modem status moved.
bool Settle() {
  constexpr int kMaxPasses = 256;
  bool any_moved = false;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    look_again = false;
    RunPostedWork();
    const Pumped pumped = PumpUarts(pass == 0 ? Intake::kAll : Intake::kMore);
    const bool moved = pumped.to_line || pumped.from_line;
    any_moved |= moved;
    const bool delivered = DeliverInterrupts();
    if (!moved && !delivered && !look_again) break;
  }
  return any_moved;
}

void RunTick() {
  SetIrqLevel(0, kTimerSource, true);
  DeliverInterrupts();
  SetIrqLevel(0, kTimerSource, false);
}

void ThreadMain() {
  on_machine_thread = true;
  std::vector<WaitDescriptor> waits;
  while (!machine_thread.stop) {
    wake_sent = false;
    // Ticks that fell due while we slept run now, back to back: nothing watches them in
    // between, and an idle door must not be woken 18 times a second just to count. Ticks that
    // a countdown wanted, or that came for a UART nobody else serves (its IRQ one the program
    // does not listen on), may have moved what the program waits for: room in a transmit
    // ring, a byte the watchdog took into the receive ring.
    const std::int64_t due = TicksDue(machine_thread.tick_start, std::chrono::steady_clock::now());
    const bool ticks_serve = machine_thread.ticks_run < due && (TicksWanted() || ServiceAwaited());
    while (machine_thread.ticks_run < due && !machine_thread.stop) {
      ++machine_thread.ticks_run;
      RunTick();
    }
    std::optional<MonoTime> deadline;
    {
      const std::lock_guard pass(pass_lock);
      gather_armed = false;
      const bool moved = Settle();
      if (caller_moved_lines.exchange(false) || moved || ticks_serve) waiter->LinesMoved();
      FlushLines();
      waits.clear();
      CollectWaits(waits, deadline);
    }
    // A condition left in a UART after the interrupts had their turn waits for the watchdog,
    // which has to run on time for it.
    if (TicksWanted() || ServiceAwaited()) {
      const MonoTime next = TickTime(machine_thread.tick_start, machine_thread.ticks_run + 1);
      if (!deadline || next < *deadline) deadline = next;
    }
    if (look_again) {
      look_again = false;
      continue;
    }
    waiter->Wait(waits, deadline);
  }
}

}  // namespace

void SetWaiter(Waiter* w) { waiter = w ? w : &built_in_waiter; }

void StartMachineThread() {
  if (machine_thread.running) return;
  machine_thread.stop = false;
  machine_thread.tick_start = std::chrono::steady_clock::now();
  machine_thread.ticks_run = 0;
  // A thread that starts finds the program as after a wait: its first output leaves at once.
  burst_begun = false;
  gather_armed = false;
  machine_thread.running = true;
  machine_thread.thread = std::thread(ThreadMain);
}

void StopMachineThread() {
  if (!machine_thread.running) return;
  machine_thread.stop = true;
  waiter->Wake();
  machine_thread.thread.join();
  machine_thread.running = false;
}

bool MachineThreadRunning() { return machine_thread.running; }

void WakeMachine() {
  if (!machine_thread.running) return;
  if (on_machine_thread) {
    look_again = true;
    return;
  }
  if (in_callers_pass) {
    wake_asked = true;
    return;
  }
  if (!wake_sent.load() && !wake_sent.exchange(true)) waiter->Wake();
}

void WakeMachineToPump() {
  if (!in_callers_pass) WakeMachine();
}

namespace {

// A pass of the caller's own, with pass_lock held and the machine thread asleep: the work given
// (if any) and what was posted run here, and what they made goes to the lines and out. Returns
// whether the machine thread has something left to do.
bool CallersPass(PostedWork work, int argument) {
  in_callers_pass = true;
  wake_asked = false;
  std::uint32_t reads_before = 0;
  {
    InterruptsOff off;
    reads_before = ReceiverReads();
    if (work) work(argument);
    RunPostedWork();
  }
  const Pumped pumped = PumpUarts(Intake::kNone);
  bool news = pumped.from_line, refused = false;
  {
    InterruptsOff off;
    news |= ReceiverReads() != reads_before;
    refused = LinesRefused();
  }
  // A byte the service took into a ring, or a new modem status: the program's wait hears of
  // it once the machine thread has delivered what follows from it.
  if (news) caller_moved_lines = true;
  FlushLines();
  // What the line could not write now is watched for room by the machine thread.
  const bool left = news || wake_asked || refused || OutputWaiting();
  in_callers_pass = false;
  return left;
}

// The caller's own pass if the machine thread is asleep; false when it is in a pass of its own.
bool TryCallersPass(PostedWork work, int argument) {
  std::unique_lock pass(pass_lock, std::try_to_lock);
  if (!pass.owns_lock()) return false;
  const bool left = CallersPass(work, argument);
  pass.unlock();
  if (left) WakeMachine();
  return true;
}

// Returns whether the work was not posted before.
bool Post(PostedWork work, int argument) {
  PostedEntry& e = EntryFor(work, argument);
  if (e.posted.load() || e.posted.exchange(true)) return false;
  any_posted = true;
  return true;
}

}  // namespace

void RunOnMachine(PostedWork work, int argument) {
  if (!machine_thread.running || on_machine_thread) {
    InterruptsOff off;
    work(argument);
    return;
  }
  if (!burst_begun.exchange(true)) {
    // The first after a wait: while the machine thread sleeps the caller does the work and
    // hands what it made to the lines itself, so an echo leaves at once rather than after the
    // machine thread woke up.
    if (TryCallersPass(work, argument)) return;
    if (Post(work, argument)) WakeMachine();
    return;
  }
  // Later in a burst the machine thread does the work: at once on a processor of its own,
  // beside the program. With one processor the work gathers, to be done in one go, by the
  // machine thread kGatherTime from now at the latest, or by the program when it waits or needs
  // room: waking the machine thread for each piece would take the processor from the program
  // each time.
  if (!Post(work, argument)) return;
  if (Options().processors > 1) {
    WakeMachine();
  } else if (!gather_armed.exchange(true)) {
    waiter->WakeBy(std::chrono::steady_clock::now() + kGatherTime);
  }
}

void SendGatheredOutput() {
  burst_begun = false;
  if (!machine_thread.running || on_machine_thread || !any_posted.load()) return;
  // A machine thread in a pass of its own looks again for posted work before it sleeps.
  if (!TryCallersPass(nullptr, 0)) WakeMachine();
}

void Step() {
  if (machine_thread.running) return;
  Settle();
  FlushLines();
}

void StepTicks(int n) {
  if (machine_thread.running) return;
  for (int i = 0; i < n; ++i) {
    RunTick();
    Step();
  }
}

}  // namespace machine
