#include "platform/host/lines/line_utf8_input.h"

#include <algorithm>
#include <array>

#include "platform/host/lines/line_backlog.h"

namespace host {

Utf8InputLine::Utf8InputLine(std::unique_ptr<machine::Line> line, Clock clock)
    : LineOver(std::move(line)),
      clock_(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }) {}

std::size_t Utf8InputLine::Receive(std::span<std::uint8_t> into) {
  std::size_t n = 0;
  while (n < into.size()) {
    if (input_read_ < input_.size()) {
      n += HandOnInput(input_, input_read_, into.subspan(n));
      continue;
    }
    input_.clear();
    input_read_ = 0;
    // Never more from below than fits: what decoding adds (the bytes of a sequence that broke
    // off) waits here for the next call.
    std::array<std::uint8_t, 4096> raw;
    const std::size_t got =
        line_->Receive(std::span(raw).first(std::min(raw.size(), into.size() - n)));
    const bool was_holding = decoder_.held_count > 0;
    DecodeUtf8Keys(decoder_, std::span(raw).first(got), input_);
    if (decoder_.held_count > 0 && (!was_holding || input_.size() > 0)) {
      // A sequence began in these bytes (a held one may have ended and another begun).
      held_since_ = clock_();
    } else if (decoder_.held_count > 0 && clock_() - held_since_ >= kLeadWait) {
      ReleaseUtf8Keys(decoder_, input_);
    }
    // Bytes all held as a character begun: there may be more of it below.
    if (input_.empty() && got == 0) break;
  }
  return n;
}

std::optional<machine::MonoTime> Utf8InputLine::Deadline() const {
  const auto inner = line_->Deadline();
  if (decoder_.held_count == 0) return inner;
  const machine::MonoTime release = held_since_ + kLeadWait;
  return inner ? std::min(*inner, release) : release;
}

}  // namespace host
