#include "platform/host/lines/line_waiter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/host/base/event_wait.h"

namespace host {

namespace {

timespec AsTimespec(std::chrono::nanoseconds t) {
  return {static_cast<time_t>(t.count() / 1'000'000'000),
          static_cast<long>(t.count() % 1'000'000'000)};
}

}  // namespace

LineWaiter::LineWaiter()
    : wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

LineWaiter::~LineWaiter() {
  close(wake_);
  close(timer_);
}

void LineWaiter::Wait(std::span<const machine::WaitDescriptor> descriptors,
                      std::optional<machine::MonoTime> deadline) {
  if (lines_moved_) {
    lines_moved_ = false;
    WakeEventWait();
  }
  std::vector<pollfd> polls;
  polls.reserve(descriptors.size() + 2);
  polls.push_back({wake_, POLLIN, 0});
  polls.push_back({timer_, POLLIN, 0});
  for (const machine::WaitDescriptor& d : descriptors) {
    const short events = static_cast<short>((d.read ? POLLIN : 0) | (d.write ? POLLOUT : 0));
    polls.push_back({d.descriptor, events, 0});
  }
  timespec timeout{};
  timespec* limit = nullptr;
  if (deadline) {
    timeout = AsTimespec(
        std::max(std::chrono::nanoseconds(0),
                 std::chrono::nanoseconds(*deadline - std::chrono::steady_clock::now())));
    limit = &timeout;
  }
  // A signal ends the sleep early, which only costs one more pass.
  ppoll(polls.data(), polls.size(), limit, nullptr);
  std::uint64_t count = 0;
  if (polls[0].revents & POLLIN) [[maybe_unused]]
    const ssize_t n = read(wake_, &count, sizeof count);
  if (polls[1].revents & POLLIN) [[maybe_unused]]
    const ssize_t n = read(timer_, &count, sizeof count);
}

void LineWaiter::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
}

void LineWaiter::WakeBy(machine::MonoTime when) {
  // Set as a time from now, read on the clock the deadlines are read on: a clock the process
  // sees shifted (as under a time faker) still gives the timer the right wait.
  itimerspec at{};
  at.it_value =
      AsTimespec(std::max(std::chrono::nanoseconds(1),
                          std::chrono::nanoseconds(when - std::chrono::steady_clock::now())));
  timerfd_settime(timer_, 0, &at, nullptr);
}

LineWaiter& ProgramLineWaiter() {
  static LineWaiter waiter;
  return waiter;
}

}  // namespace host
