#pragma once

#include <functional>
#include <memory>

#include "platform/machine/line.h"

namespace host {

// Output at the rate the driver programmed, ten bits a byte, as on a real modem line: Send
// takes no more than the line could have carried by now (the UART meanwhile shows the line
// busy), and Deadline names when the next bytes may go. Bytes leave in slices of a few
// milliseconds so a fast line does not wake the machine for every byte. Until the divisor is
// programmed, output is not held back. Input is not paced: the far side sends at its own rate.
class PacedLine : public machine::Line {
 public:
  using Clock = std::function<machine::MonoTime()>;
  // The clock is a test's to replace.
  explicit PacedLine(std::unique_ptr<machine::Line> line, Clock clock = nullptr);

  std::size_t Receive(std::span<std::uint8_t> into) override { return line_->Receive(into); }
  std::size_t Send(std::span<const std::uint8_t> bytes) override;
  void Flush() override { line_->Flush(); }
  bool OutputPending() const override { return line_->OutputPending(); }
  std::uint8_t TakeLineErrors() override { return line_->TakeLineErrors(); }
  machine::ModemStatus Status() override { return line_->Status(); }
  bool CanHoldBack() const override { return line_->CanHoldBack(); }
  void SetModemControl(machine::ModemControl control) override { line_->SetModemControl(control); }
  machine::ModemControl ControlAsFound() override { return line_->ControlAsFound(); }
  machine::Framing FramingAsFound() override { return line_->FramingAsFound(); }
  void SetFraming(machine::Framing framing) override;
  int InputDescriptor() const override { return line_->InputDescriptor(); }
  // While the pace holds bytes back the Deadline wakes the machine; waiting on a writable
  // descriptor meanwhile would only spin it.
  int OutputDescriptor() const override { return held_back_ ? -1 : line_->OutputDescriptor(); }
  bool WantsWritable() const override { return line_->WantsWritable(); }
  std::optional<machine::MonoTime> Deadline() const override;

  static constexpr int kBitsPerByte = 10;  // start, eight data, stop
  static constexpr auto kSlice = std::chrono::milliseconds(5);
  static constexpr auto kLead = kSlice / 2;  // the machine comes back this long before it runs dry

 private:
  std::unique_ptr<machine::Line> line_;
  Clock clock_;
  std::chrono::nanoseconds byte_time_{0};  // 0: not paced
  machine::MonoTime line_free_at_{};       // when the last byte handed on has left
  bool held_back_ = false;                 // the pace kept bytes back at the last Send
};

}  // namespace host
