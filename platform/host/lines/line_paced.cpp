#include "platform/host/lines/line_paced.h"

#include <algorithm>

namespace host {

PacedLine::PacedLine(std::unique_ptr<machine::Line> line, Clock clock)
    : LineOver(std::move(line)),
      clock_(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }) {}

void PacedLine::SetFraming(machine::Framing framing) {
  const unsigned rate = framing.BitsPerSecond();
  byte_time_ = rate ? std::chrono::nanoseconds(std::int64_t{1'000'000'000} * kBitsPerByte / rate)
                    : std::chrono::nanoseconds(0);
  line_->SetFraming(framing);
}

std::size_t PacedLine::Send(std::span<const std::uint8_t> bytes) {
  if (byte_time_.count() == 0) return line_->Send(bytes);
  const machine::MonoTime now = clock_();
  // An idle line saves up no time: after a pause output resumes at the line rate.
  if (line_free_at_ < now) line_free_at_ = now;
  // Bytes may be handed on up to a slice and a half ahead of the line: the half is what is still
  // on the line when the machine comes for the next slice.
  const auto ahead = now + kSlice + kLead - line_free_at_;
  const std::size_t allowed =
      ahead.count() < 0 ? 0 : static_cast<std::size_t>(ahead / byte_time_) + 1;
  const std::size_t offered = std::min(allowed, bytes.size());
  const std::size_t taken = offered ? line_->Send(bytes.first(offered)) : 0;
  line_free_at_ += byte_time_ * static_cast<std::int64_t>(taken);
  // Held back by the pace, not by the line below: that one wakes the machine by itself.
  held_back_ = offered < bytes.size() && taken == offered;
  return taken;
}

std::optional<machine::MonoTime> PacedLine::Deadline() const {
  const auto inner = line_->Deadline();
  if (!held_back_ || byte_time_.count() == 0) return inner;
  // Half a slice before what went has left the line, so a wake-up that comes late still finds
  // the line busy: waiting until it is empty would lose the wake-up's delay every slice.
  const machine::MonoTime next = line_free_at_ - kLead;
  return inner ? std::min(*inner, next) : next;
}

}  // namespace host
