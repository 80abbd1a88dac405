#pragma once

#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "platform/machine/line.h"
#include "platform/machine/machine_thread.h"

namespace testing_support {

// A line whose far side is the test: it queues the caller's bytes, records what the door
// sent and every change of DTR/RTS and framing, and can push back on output.
class ScriptLine : public machine::Line {
 public:
  ScriptLine() { status_ = {.dcd = true, .cts = true, .dsr = true, .ri = false}; }

  // The test's side; safe while the machine thread runs.
  void Feed(const std::string& bytes) {
    {
      std::lock_guard lock(mutex_);
      incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
    }
    machine::WakeMachine();
  }
  // Bytes that arrive while nobody looks: the machine is not told of them.
  void FeedUnannounced(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
  }
  void SetStatus(machine::ModemStatus status) {
    {
      std::lock_guard lock(mutex_);
      status_ = status;
    }
    machine::WakeMachine();
  }
  // Send takes at most this many more bytes (then pushes back), until the next call.
  void AcceptOnly(std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      accept_ = bytes;
    }
    machine::WakeMachine();
  }
  void AcceptAll() { AcceptOnly(std::numeric_limits<std::size_t>::max()); }
  void InjectErrors(std::uint8_t lsr_bits) {
    std::lock_guard lock(mutex_);
    errors_ |= lsr_bits;
  }
  std::string Sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  std::string TakeSent() {
    std::lock_guard lock(mutex_);
    std::string s;
    s.swap(sent_);
    return s;
  }
  std::size_t Unread() {
    std::lock_guard lock(mutex_);
    return incoming_.size();
  }
  std::vector<machine::Framing> framings() {
    std::lock_guard lock(mutex_);
    return framings_;
  }
  std::vector<machine::ModemControl> controls() {
    std::lock_guard lock(mutex_);
    return controls_;
  }

  // Whether the far side waits when the UART holds it back; set before attaching the line.
  bool can_hold_back = false;

  // The machine's side.
  bool CanHoldBack() const override { return can_hold_back; }
  std::size_t Receive(std::span<std::uint8_t> into) override {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    while (n < into.size() && !incoming_.empty()) {
      into[n++] = incoming_.front();
      incoming_.pop_front();
    }
    return n;
  }
  std::size_t Send(std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(bytes.size(), accept_);
    if (accept_ != std::numeric_limits<std::size_t>::max()) accept_ -= n;
    sent_.append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }
  std::uint8_t TakeLineErrors() override {
    std::lock_guard lock(mutex_);
    const std::uint8_t e = errors_;
    errors_ = 0;
    return e;
  }
  machine::ModemStatus Status() override {
    std::lock_guard lock(mutex_);
    return status_;
  }
  void SetModemControl(machine::ModemControl control) override {
    std::lock_guard lock(mutex_);
    controls_.push_back(control);
  }
  void SetFraming(machine::Framing framing) override {
    std::lock_guard lock(mutex_);
    framings_.push_back(framing);
  }

 private:
  std::mutex mutex_;
  std::deque<std::uint8_t> incoming_;
  std::string sent_;
  std::size_t accept_ = std::numeric_limits<std::size_t>::max();
  std::uint8_t errors_ = 0;
  machine::ModemStatus status_;
  std::vector<machine::Framing> framings_;
  std::vector<machine::ModemControl> controls_;
};

}  // namespace testing_support
