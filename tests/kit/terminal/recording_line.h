#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>

#include "platform/machine/line.h"

namespace terminal_test {

// A caller's line that keeps every byte the door sends and hands over what the test typed.
class RecordingLine : public machine::Line {
 public:
  std::size_t Receive(std::span<std::uint8_t> into) override {
    std::size_t n = 0;
    while (n < into.size() && !typed_.empty()) {
      into[n++] = static_cast<std::uint8_t>(typed_.front());
      typed_.pop_front();
    }
    return n;
  }
  std::size_t Send(std::span<const std::uint8_t> bytes) override {
    received.append(bytes.begin(), bytes.end());
    return bytes.size();
  }
  machine::ModemStatus Status() override { return status; }

  void Type(std::string_view keys) { typed_.insert(typed_.end(), keys.begin(), keys.end()); }

  std::string received;  // everything the caller's terminal got
  machine::ModemStatus status{.dcd = true, .cts = true, .dsr = true, .ri = false};

 private:
  std::deque<char> typed_;
};

}  // namespace terminal_test
