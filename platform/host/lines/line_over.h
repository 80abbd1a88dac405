#pragma once

#include <memory>
#include <utility>

#include "platform/machine/line.h"

namespace host {

// A line that changes something about another one (its pace, its character set) and passes
// everything else on unchanged, so a question a new Line member asks reaches the line below
// without each layer having to know of it.
class LineOver : public machine::Line {
 public:
  explicit LineOver(std::unique_ptr<machine::Line> line) : line_(std::move(line)) {}

  std::size_t Receive(std::span<std::uint8_t> into) override { return line_->Receive(into); }
  std::size_t Send(std::span<const std::uint8_t> bytes) override { return line_->Send(bytes); }
  void Flush() override { line_->Flush(); }
  bool OutputPending() const override { return line_->OutputPending(); }
  machine::LineErrors TakeLineErrors() override { return line_->TakeLineErrors(); }
  bool CanHoldBack() const override { return line_->CanHoldBack(); }
  machine::ModemStatus Status() override { return line_->Status(); }
  machine::ModemControl ControlAsFound() override { return line_->ControlAsFound(); }
  machine::Framing FramingAsFound() override { return line_->FramingAsFound(); }
  void SetModemControl(machine::ModemControl control) override { line_->SetModemControl(control); }
  void SetFraming(machine::Framing framing) override { line_->SetFraming(framing); }
  int InputDescriptor() const override { return line_->InputDescriptor(); }
  int OutputDescriptor() const override { return line_->OutputDescriptor(); }
  bool WantsWritable() const override { return line_->WantsWritable(); }
  std::optional<machine::MonoTime> Deadline() const override { return line_->Deadline(); }

 protected:
  std::unique_ptr<machine::Line> line_;
};

}  // namespace host
