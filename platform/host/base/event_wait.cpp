#include "platform/host/base/event_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

namespace {

// The wake-up counter: a write to it is all a signal handler does, and one read empties it.
std::atomic<int> wake_fd{-1};
std::mutex mutex;
std::vector<int> watched;
std::vector<int> ready_last;  // the program thread's alone: only it waits

void TakeWakeUps() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = read(wake_fd, &count, sizeof count);
}

}  // namespace

void PrepareEventWait() {
  const std::lock_guard lock(mutex);
  if (wake_fd >= 0) return;
  wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void WakeEventWait() {
  if (wake_fd < 0) PrepareEventWait();
  const int saved_errno = errno;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_fd, &one, sizeof one);
  errno = saved_errno;
}

void WatchDescriptor(int descriptor) {
  const std::lock_guard lock(mutex);
  if (std::find(watched.begin(), watched.end(), descriptor) == watched.end())
    watched.push_back(descriptor);
}

void UnwatchDescriptor(int descriptor) {
  const std::lock_guard lock(mutex);
  std::erase(watched, descriptor);
}

bool WaitForEvent(std::chrono::milliseconds timeout) {
  PrepareEventWait();
  std::vector<pollfd> fds;
  {
    const std::lock_guard lock(mutex);
    fds.push_back({wake_fd, POLLIN, 0});
    for (const int d : watched) fds.push_back({d, POLLIN, 0});
  }
  const int ms =
      static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 1 << 30));
  const int ready = poll(fds.data(), fds.size(), ms);
  ready_last.clear();
  if (ready < 0) return errno == EINTR;  // a signal is an event
  if (fds[0].revents) TakeWakeUps();
  for (std::size_t i = 1; i < fds.size(); ++i) {
    if (fds[i].revents) ready_last.push_back(fds[i].fd);
  }
  return ready > 0;
}

bool ReadyInLastWait(int descriptor) {
  return std::find(ready_last.begin(), ready_last.end(), descriptor) != ready_last.end();
}

}  // namespace host
