/*
 * Sleeps the machine thread in ppoll on an eventfd plus the descriptors it is given, until one is
 * ready or the deadline passes. Wait records in lines_moved_ why the sleep ended, and the next
 * Wait turns that into WakeEventWait, so the pass between them is finished first. Wake only writes
 * the eventfd; the sleeper drains it.
 */
#include "platform/host/line_waiter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/host/event_wait.h"
#include "platform/machine/timer_tick.h"

namespace host {

LineWaiter::LineWaiter() : wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LineWaiter::~LineWaiter() { close(wake_); }

void LineWaiter::Wait(std::span<const machine::WaitDescriptor> descriptors,
                      std::optional<machine::MonoTime> deadline) {
  if (lines_moved_) {
    lines_moved_ = false;
    WakeEventWait();
  }
  std::vector<pollfd> polls;
  polls.reserve(descriptors.size() + 1);
  // Entry 0 is the eventfd, so the scan after the sleep starts at 1 and a plain Wake does not
  // count as line activity.
  polls.push_back({wake_, POLLIN, 0});
  for (const machine::WaitDescriptor& d : descriptors) {
    const short events = static_cast<short>((d.read ? POLLIN : 0) | (d.write ? POLLOUT : 0));
    polls.push_back({d.descriptor, events, 0});
  }
  timespec timeout{};
  timespec* limit = nullptr;
  if (deadline) {
    // A deadline already past becomes zero, since ppoll rejects a negative timeout. 2.5 s left
    // gives tv_sec 2 and tv_nsec 500,000,000.
    const auto left =
        std::max(std::chrono::nanoseconds(0),
                 std::chrono::nanoseconds(*deadline - std::chrono::steady_clock::now()));
    timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    limit = &timeout;
  }
  // A signal ends the sleep early, which only costs one more pass.
  const int ready = ppoll(polls.data(), polls.size(), limit, nullptr);
  // A tick that only counts time (no output in flight) moves nothing the door waits for.
  lines_moved_ = ready == 0 && machine::TicksWanted();
  for (std::size_t i = 1; i < polls.size() && !lines_moved_; ++i)
    lines_moved_ = polls[i].revents != 0;
  // One read resets the counter however many Wakes it gathered; left unread, it would end each
  // later sleep at once.
  if (polls[0].revents & POLLIN) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(wake_, &count, sizeof count);
  }
}

void LineWaiter::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
}

LineWaiter& ProgramLineWaiter() {
  static LineWaiter waiter;
  return waiter;
}

}  // namespace host
