#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/utf8_decoder.h"
#include "platform/machine/line.h"

namespace host {

// A caller whose terminal speaks UTF-8 rather than code page 437. The door's bytes go out as
// the characters the PC shows for them: the upper half (frames, blocks, accented letters) and
// the pictures of the low codes, except the codes the door's output uses as controls (NUL,
// BEL, BS, TAB, LF, FF, CR, ESC), which stay controls; colour and cursor sequences are plain
// ASCII and pass as they are. What the caller types is read back into code page 437 (see
// Utf8Decoder). The stored files stay in code page 437: only the wire changes.
class Utf8Line : public machine::Line {
 public:
  explicit Utf8Line(std::unique_ptr<machine::Line> line) : line_(std::move(line)) {}

  std::size_t Receive(std::span<std::uint8_t> into) override;
  std::size_t Send(std::span<const std::uint8_t> bytes) override;
  void Flush() override;
  bool OutputPending() const override;
  std::uint8_t TakeLineErrors() override { return line_->TakeLineErrors(); }
  machine::ModemStatus Status() override { return line_->Status(); }
  bool CanHoldBack() const override { return line_->CanHoldBack(); }
  void SetModemControl(machine::ModemControl control) override { line_->SetModemControl(control); }
  machine::ModemControl ControlAsFound() override { return line_->ControlAsFound(); }
  machine::Framing FramingAsFound() override { return line_->FramingAsFound(); }
  void SetFraming(machine::Framing framing) override { line_->SetFraming(framing); }
  int InputDescriptor() const override { return line_->InputDescriptor(); }
  int OutputDescriptor() const override { return line_->OutputDescriptor(); }
  bool WantsWritable() const override;
  std::optional<machine::MonoTime> Deadline() const override { return line_->Deadline(); }

  // Encoded bytes waiting for the line below beyond this make Send take nothing more.
  static constexpr std::size_t kOutputLimit = 4096;

 private:
  // Moves encoded bytes on as far as the line below takes them.
  void PushOut();

  std::unique_ptr<machine::Line> line_;
  Utf8Decoder decoder_;
  std::vector<std::uint8_t> input_;  // decoded, not yet handed to the UART
  std::size_t input_read_ = 0;
  std::string output_;  // encoded, not yet taken by the line below
  std::size_t output_sent_ = 0;
};

}  // namespace host
