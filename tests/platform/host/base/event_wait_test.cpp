/*
 * Checks what ends a WaitForEvent call: readable input on a watched descriptor, a wake from
 * another thread, or the timeout, which alone returns false. Each test gets a fresh pipe whose
 * read end it watches.
 */
#include "platform/host/base/event_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;

class EventWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(fds_, O_NONBLOCK), 0);
    while (host::WaitForEvent(milliseconds(0))) {
    }  // nothing left over from earlier tests
  }
  void TearDown() override {
    // Unwatched before closing: the next pipe may get the same number, and a readable watched
    // descriptor would keep the loop in SetUp running.
    host::UnwatchDescriptor(fds_[0]);
    close(fds_[0]);
    close(fds_[1]);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(EventWaitTest, TimesOutWhenNothingHappens) {
  host::WatchDescriptor(fds_[0]);
  EXPECT_FALSE(host::WaitForEvent(milliseconds(20)));
}

TEST_F(EventWaitTest, AWatchedDescriptorEndsTheWait) {
  host::WatchDescriptor(fds_[0]);
  // Watching twice counts as once: the single unwatch below ends it.
  host::WatchDescriptor(fds_[0]);
  ASSERT_EQ(write(fds_[1], "x", 1), 1);
  EXPECT_TRUE(host::WaitForEvent(milliseconds(5000)));
  host::UnwatchDescriptor(fds_[0]);
  EXPECT_FALSE(host::WaitForEvent(milliseconds(10)));  // no longer watched, though still readable
}

TEST_F(EventWaitTest, AWakeFromAnotherThreadEndsTheWaitOnce) {
  std::thread other([] {
    std::this_thread::sleep_for(milliseconds(20));
    host::WakeEventWait();
  });
  EXPECT_TRUE(host::WaitForEvent(milliseconds(5000)));
  other.join();
  EXPECT_FALSE(host::WaitForEvent(milliseconds(10)));
}

}  // namespace
