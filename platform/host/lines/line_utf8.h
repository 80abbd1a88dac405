#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/lines/line_over.h"
#include "platform/host/lines/utf8_decoder.h"

namespace host {

// A caller whose terminal speaks UTF-8 rather than code page 437. The door's bytes go out as
// the characters the PC shows for them: the upper half (frames, blocks, accented letters) and
// the pictures of the low codes, except the codes the door's output uses as controls (NUL,
// BEL, BS, TAB, LF, CR, ESC), which stay controls, and the form feed that clears the screen,
// which goes out as the terminal's own clear; colour and cursor sequences are plain ASCII and
// pass as they are. What the caller types is read back into code page 437 (see Utf8Decoder).
// The stored files stay in code page 437: only the wire changes.
class Utf8Line : public LineOver {
 public:
  using LineOver::LineOver;

  std::size_t Receive(std::span<std::uint8_t> into) override;
  std::size_t Send(std::span<const std::uint8_t> bytes) override;
  void Flush() override;
  bool OutputPending() const override;
  bool WantsWritable() const override;

  // Encoded bytes waiting for the line below beyond this make Send take nothing more.
  static constexpr std::size_t kOutputLimit = 4096;

 private:
  // Moves encoded bytes on as far as the line below takes them.
  void PushOut();

  Utf8Decoder decoder_;
  std::vector<std::uint8_t> input_;  // decoded, not yet handed to the UART
  std::size_t input_read_ = 0;
  std::string output_;  // encoded, not yet taken by the line below
  std::size_t output_sent_ = 0;
};

}  // namespace host
