#pragma once

#include <functional>
#include <memory>

#include "platform/host/lines/line_over.h"

namespace host {

// Output at the rate the driver programmed, ten bits a byte, as on a real modem line: Send
// takes no more than the line could have carried by now (the UART meanwhile shows the line
// busy), and Deadline names when the next bytes may go. Bytes leave in slices of a few
// milliseconds so a fast line does not wake the machine for every byte. Until the divisor is
// programmed, output is not held back. Input is not paced: the far side sends at its own rate.
class PacedLine : public LineOver {
 public:
  using Clock = std::function<machine::MonoTime()>;
  // The clock is a test's to replace.
  explicit PacedLine(std::unique_ptr<machine::Line> line, Clock clock = nullptr);

  std::size_t Send(std::span<const std::uint8_t> bytes) override;
  void SetFraming(machine::Framing framing) override;
  // While the pace holds bytes back the Deadline wakes the machine; waiting on a writable
  // descriptor meanwhile would only spin it.
  int OutputDescriptor() const override { return held_back_ ? -1 : line_->OutputDescriptor(); }
  std::optional<machine::MonoTime> Deadline() const override;

  static constexpr int kBitsPerByte = 10;  // start, eight data, stop
  static constexpr auto kSlice = std::chrono::milliseconds(5);
  static constexpr auto kLead = kSlice / 2;  // the machine comes back this long before it runs dry

 private:
  Clock clock_;
  std::chrono::nanoseconds byte_time_{0};  // 0: not paced
  machine::MonoTime line_free_at_{};       // when the last byte handed on has left
  bool held_back_ = false;                 // the pace kept bytes back at the last Send
};

}  // namespace host
