#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "platform/machine/machine_thread.h"
#include "support/serial/serial_driver.h"

namespace testing_support {

// A sleeping machine thread whose waiter shows when it sleeps, keeps the time WakeBy sets, and
// records what the ring held each time it was told a pass moved something.
class WatchedWaiter : public machine::Waiter {
 public:
  void Wait(std::span<const machine::WaitDescriptor>,
            std::optional<machine::MonoTime> deadline) override {
    std::unique_lock lock(mutex_);
    sleeping_ = true;
    changed_.notify_all();
    while (!wake_) {
      std::optional<machine::MonoTime> until = deadline;
      if (wake_by_ && (!until || *wake_by_ < *until)) until = wake_by_;
      if (!until) {
        changed_.wait(lock);
      } else if (std::chrono::steady_clock::now() >= *until) {
        break;
      } else {
        changed_.wait_until(lock, *until);
      }
    }
    if (wake_by_ && std::chrono::steady_clock::now() >= *wake_by_) wake_by_.reset();
    wake_ = sleeping_ = false;
  }
  void Wake() override {
    std::lock_guard lock(mutex_);
    wake_ = true;
    changed_.notify_all();
  }
  void WakeBy(machine::MonoTime when) override {
    std::lock_guard lock(mutex_);
    wake_by_ = when;
    changed_.notify_all();
  }
  void LinesMoved() override {
    int count = -1, status = 0;
    serial::ComRxCount(1, count, status);
    std::lock_guard lock(mutex_);
    told_with_in_ring_.push_back(count);
  }
  bool WaitUntilSleeping() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return sleeping_; });
  }
  // For each time the waiter was told a pass moved something: the bytes then in COM1's ring.
  std::vector<int> ToldWithInRing() {
    std::lock_guard lock(mutex_);
    return told_with_in_ring_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool wake_ = false, sleeping_ = false;
  std::optional<machine::MonoTime> wake_by_;
  std::vector<int> told_with_in_ring_;
};

// Polls until done() holds, ten seconds at most; whether it came to hold.
template <typename Done>
bool Eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

}  // namespace testing_support
