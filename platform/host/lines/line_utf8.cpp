#include "platform/host/lines/line_utf8.h"

#include <algorithm>
#include <array>

#include "platform/host/base/cp437.h"
#include "platform/host/lines/line_backlog.h"

namespace host {

namespace {

// The codes a UTF-8 terminal acts on just as the caller's PC did, and that the door sends to
// act: NUL, BEL, BS, TAB, LF, CR and ESC. The other low codes are pictures on the PC's screen;
// sent raw they would be invisible or, worse, act (SO switches a terminal's character set, ENQ
// asks it for an answer).
bool WireControl(std::uint8_t byte) {
  switch (byte) {
    case 0:
    case 7:
    case 8:
    case 9:
    case 10:
    case 13:
    case 27:
      return true;
    default:
      return false;
  }
}

constexpr std::uint8_t kFormFeed = 12;
// Home and erase the screen: such a terminal takes a form feed as a line feed, which would
// leave what it showed before (a telnet program's lines) above the door's screen.
constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

void AppendForTerminal(std::uint8_t byte, std::string& out) {
  if (byte == kFormFeed) {
    out += kClearScreen;
  } else if ((byte >= 32 && byte < 127) || WireControl(byte)) {
    out += static_cast<char>(byte);
  } else {
    AppendUtf8(out, Cp437ToUnicode(byte));
  }
}

}  // namespace

std::size_t Utf8Line::Receive(std::span<std::uint8_t> into) {
  std::size_t n = 0;
  while (n < into.size()) {
    if (input_read_ == input_.size()) {
      input_.clear();
      input_read_ = 0;
      // Never more from below than fits. Decoding can give one byte more than it read (the
      // mark for a sequence the new bytes cut short); that byte waits here for the next call,
      // which comes once the program takes a byte off the full wire.
      std::array<std::uint8_t, 4096> raw;
      const std::size_t got =
          line_->Receive(std::span(raw).first(std::min(raw.size(), into.size() - n)));
      if (got == 0) break;
      DecodeUtf8(decoder_, std::span(raw).first(got), input_);
      continue;
    }
    n += HandOnInput(input_, input_read_, into.subspan(n));
  }
  return n;
}

void Utf8Line::PushOut() { SendBacklog(*line_, output_, output_sent_); }

// A character's bytes are taken whole or not at all: what the line below cannot take yet waits
// here, so the caller never sees half a character and the door never sends one twice.
std::size_t Utf8Line::Send(std::span<const std::uint8_t> bytes) {
  PushOut();
  const std::size_t waiting = output_.size() - output_sent_;
  if (waiting >= kOutputLimit) return 0;
  const std::size_t n = std::min(bytes.size(), kOutputLimit - waiting);
  for (const std::uint8_t byte : bytes.first(n)) AppendForTerminal(byte, output_);
  PushOut();
  return n;
}

void Utf8Line::Flush() {
  PushOut();
  line_->Flush();
}

bool Utf8Line::OutputPending() const {
  return output_sent_ < output_.size() || line_->OutputPending();
}

bool Utf8Line::WantsWritable() const {
  return output_sent_ < output_.size() || line_->WantsWritable();
}

}  // namespace host
