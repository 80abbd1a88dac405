#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/host/lines/line_over.h"
#include "platform/host/lines/utf8_decoder.h"

namespace host {

// ",utf8in": the caller's keys may be UTF-8 while the door's output stays code page 437, for a
// board that converts the door's output to each caller's terminal but passes the keys on as
// typed. A complete UTF-8 sequence is read as its character; any other byte is the code page
// 437 byte it is (see Utf8KeyDecoder). The bytes of a sequence begun wait at most kLeadWait
// for the rest: then they are handed on as they stand, so a code page 437 caller's one key
// (C6h, a frame piece) answers a question without waiting for a key that is not coming.
class Utf8InputLine : public LineOver {
 public:
  using Clock = std::function<machine::MonoTime()>;
  // The clock is a test's to replace.
  explicit Utf8InputLine(std::unique_ptr<machine::Line> line, Clock clock = nullptr);

  std::size_t Receive(std::span<std::uint8_t> into) override;
  std::optional<machine::MonoTime> Deadline() const override;

  // A terminal sends a character's bytes together; longer than this apart they are keys.
  static constexpr auto kLeadWait = std::chrono::milliseconds(100);

 private:
  Clock clock_;
  Utf8KeyDecoder decoder_;
  machine::MonoTime held_since_{};   // when the sequence now held began
  std::vector<std::uint8_t> input_;  // decoded, not yet handed to the UART
  std::size_t input_read_ = 0;
};

}  // namespace host
