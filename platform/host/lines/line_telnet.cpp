#include "platform/host/lines/line_telnet.h"

#include <libtelnet.h>

#include <algorithm>
#include <array>

#include "platform/host/lines/line_backlog.h"

namespace host {

namespace {

// What we take on: we echo (the door echoes what the caller types), no go-aheads, and 8-bit
// data both ways so code page 437 and FFh pass.
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

TelnetLine::TelnetLine(std::unique_ptr<machine::Line> socket, Clock clock)
    : LineOver(std::move(socket)),
      clock_(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }),
      telnet_(telnet_init(kOptions, OnEvent, 0, this)),
      last_taken_(clock_()) {}

TelnetLine::~TelnetLine() { telnet_free(telnet_); }

void TelnetLine::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto& line = *static_cast<TelnetLine*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (!line.compressed_) line.Data(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_COMPRESS:
      // The library would inflate whatever follows, although we never agreed to compression:
      // a caller who does that is not speaking our protocol, and a small message could swell
      // into a huge one. The line is treated as gone.
      if (event->compress.state) line.compressed_ = true;
      break;
    case TELNET_EV_SEND:
      line.output_.insert(line.output_.end(), event->data.buffer,
                          event->data.buffer + event->data.size);
      break;
    case TELNET_EV_IAC:
      if (event->iac.cmd == TELNET_BREAK) line.errors_.break_signal = true;
      break;
    default:
      // Negotiation answers go out through SEND events; warnings about a confused peer are
      // its own business.
      break;
  }
}

void TelnetLine::Data(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    // A caller's Enter is CR LF or CR NUL on the wire; the door expects the CR alone.
    if (after_cr_ && (b == '\n' || b == 0)) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = b == '\r';
    input_.push_back(b);
  }
}

void TelnetLine::StartIfConnected() {
  if (started_ || !line_->Status().dcd) return;
  started_ = true;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  PushOut();
}

void TelnetLine::PushOut() {
  const std::size_t before = Backlog();
  SendBacklog(*line_, output_, output_sent_);
  if (before == 0 || Backlog() < before) last_taken_ = clock_();
}

bool TelnetLine::Stalled() const {
  return stalled_ || (Backlog() > 0 && clock_() - last_taken_ >= kStallTime);
}

std::size_t TelnetLine::Receive(std::span<std::uint8_t> into) {
  StartIfConnected();
  std::size_t n = 0;
  while (n < into.size()) {
    if (input_read_ == input_.size()) {
      if (compressed_ || stalled_) break;  // what came before it still reaches the door
      input_.clear();
      input_read_ = 0;
      // Answers the socket has not taken hold the caller's further input back.
      PushOut();
      if (Backlog() >= kOutputLimit) break;
      // Never more from the socket than fits: the protocol only ever shrinks it.
      std::array<std::uint8_t, 4096> raw;
      const std::size_t got =
          line_->Receive(std::span(raw).first(std::min(raw.size(), into.size() - n)));
      if (got == 0) break;
      passed_.clear();
      subnegotiations_.Pass(std::span(raw).first(got), passed_);
      telnet_recv(telnet_, reinterpret_cast<const char*>(passed_.data()), passed_.size());
      continue;
    }
    n += HandOnInput(input_, input_read_, into.subspan(n));
  }
  PushOut();  // answers to the caller's negotiation
  return n;
}

std::size_t TelnetLine::Send(std::span<const std::uint8_t> bytes) {
  StartIfConnected();
  if (!started_) return line_->Send(bytes);
  PushOut();
  const std::size_t waiting = output_.size() - output_sent_;
  if (waiting >= kOutputLimit) return 0;
  const std::size_t n = std::min(bytes.size(), kOutputLimit - waiting);
  telnet_send(telnet_, reinterpret_cast<const char*>(bytes.data()), n);
  PushOut();
  return n;
}

void TelnetLine::Flush() {
  PushOut();
  line_->Flush();
}

machine::LineErrors TelnetLine::TakeLineErrors() {
  const machine::LineErrors seen = errors_;
  errors_ = {};
  return seen | line_->TakeLineErrors();
}

machine::ModemStatus TelnetLine::Status() {
  StartIfConnected();
  PushOut();
  stalled_ = Stalled();
  if (compressed_ || stalled_) return {};
  return line_->Status();
}

int TelnetLine::InputDescriptor() const {
  // Input waits while answers do; the writable socket wakes the machine for them instead.
  if (compressed_ || stalled_ || Backlog() >= kOutputLimit) return -1;
  return line_->InputDescriptor();
}
bool TelnetLine::WantsWritable() const {
  return output_sent_ < output_.size() || line_->WantsWritable();
}
std::optional<machine::MonoTime> TelnetLine::Deadline() const {
  std::optional<machine::MonoTime> at = line_->Deadline();
  // The moment a caller who takes nothing counts as gone.
  if (Backlog() > 0 && !stalled_ && (!at || last_taken_ + kStallTime < *at))
    at = last_taken_ + kStallTime;
  return at;
}

}  // namespace host
