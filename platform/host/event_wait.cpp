/*
 * Blocks the program thread in poll() on the watched descriptors plus a self-pipe, whose read end
 * is what lets a signal handler or another thread end the sleep. Watching and unwatching edit a
 * mutex-guarded list that each wait copies, and the wait leaves behind the set of readable
 * descriptors for ReadyInLastWait.
 */
#include "platform/host/event_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

namespace host {

namespace {

// The self-pipe: its write end is all a signal handler touches.
std::atomic<int> wake_read{-1};
std::atomic<int> wake_write{-1};
std::mutex mutex;
std::vector<int> watched;
std::vector<int> ready_last;  // the program thread's alone: only it waits

void DrainWakePipe() {
  char buffer[64];
  while (read(wake_read, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

void PrepareEventWait() {
  const std::lock_guard lock(mutex);
  if (wake_read >= 0) return;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  wake_read = fds[0];
  wake_write = fds[1];
}

void WakeEventWait() {
  // Once the pipe exists this skips PrepareEventWait, whose mutex a signal handler must not take.
  if (wake_write < 0) PrepareEventWait();
  const int saved_errno = errno;
  const char byte = 1;
  // A full pipe already wakes the wait.
  [[maybe_unused]] const ssize_t written = write(wake_write, &byte, 1);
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
    // The lock ends before poll, so other threads can change the list meanwhile; the next wait
    // sees it.
    const std::lock_guard lock(mutex);
    fds.push_back({wake_read, POLLIN, 0});
    for (const int d : watched) fds.push_back({d, POLLIN, 0});
  }
  // A negative timeout becomes 0, because poll would take it as endless.
  const int ms =
      static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 1 << 30));
  const int ready = poll(fds.data(), fds.size(), ms);
  // Cleared first, so a timeout or signal leaves nothing marked ready.
  ready_last.clear();
  if (ready < 0) return errno == EINTR;  // a signal is an event
  if (fds[0].revents) DrainWakePipe();
  for (std::size_t i = 1; i < fds.size(); ++i) {
    if (fds[i].revents) ready_last.push_back(fds[i].fd);
  }
  return ready > 0;
}

bool ReadyInLastWait(int descriptor) {
  return std::find(ready_last.begin(), ready_last.end(), descriptor) != ready_last.end();
}

}  // namespace host
