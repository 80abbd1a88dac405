/*
 * Copies the caller's telnet bytes through unchanged until a subnegotiation grows too long, then
 * closes it early and swallows the remainder. State and length persist between calls, so a
 * sequence may be split at any byte. Command handles the byte after an IAC for data, for
 * subnegotiations and for dropped ones alike.
 */
#include "platform/host/lines/telnet_subnegotiation.h"

namespace host {

namespace {

constexpr std::uint8_t kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;

}  // namespace

// The byte after an IAC outside a subnegotiation.
void SubnegotiationLimit::Command(std::uint8_t b, std::vector<std::uint8_t>& out) {
  out.push_back(b);
  if (b == kSb) {
    state_ = State::kSub;
    length_ = 0;
  } else if (b >= kWill && b <= kDont) {
    state_ = State::kOption;
  } else {
    state_ = State::kData;
  }
}

void SubnegotiationLimit::Pass(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  for (const std::uint8_t b : in) {
    switch (state_) {
      case State::kData:
        out.push_back(b);
        if (b == kIac) state_ = State::kIac;
        break;
      case State::kIac:
        Command(b, out);
        break;
      case State::kOption:
        // Passed whatever its value, so an option byte of 255 is not taken for an IAC.
        out.push_back(b);
        state_ = State::kData;
        break;
      case State::kSub:
        // An escaped IAC pair counts once; the 1025th counted byte triggers the cut and is itself
        // dropped.
        if (++length_ > kLimit) {
          out.push_back(kIac);
          out.push_back(kSe);
          // The dropped byte may be the IAC of the real ending, which would otherwise be missed.
          state_ = b == kIac ? State::kDroppingIac : State::kDropping;
          break;
        }
        out.push_back(b);
        if (b == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        // IAC IAC is a data byte of the subnegotiation; anything else ends it.
        if (b == kIac) {
          out.push_back(b);
          state_ = State::kSub;
        } else if (b == kSe) {
          out.push_back(b);
          state_ = State::kData;
        } else {
          Command(b, out);
        }
        break;
      case State::kDropping:
        if (b == kIac) state_ = State::kDroppingIac;
        break;
      case State::kDroppingIac:
        if (b == kIac) {
          state_ = State::kDropping;
        } else if (b == kSe) {
          state_ = State::kData;  // the library had its IAC SE already
        } else {
          // This IAC was withheld while dropping, so it must precede the command.
          out.push_back(kIac);
          Command(b, out);
        }
        break;
    }
  }
}

}  // namespace host
