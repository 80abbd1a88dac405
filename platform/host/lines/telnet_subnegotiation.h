#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

// Watches the caller's telnet stream for subnegotiations (IAC SB ... IAC SE) before the
// protocol library sees it. One that runs past kLimit bytes is cut off there, the library
// given an IAC SE in its place, and the rest of it dropped up to its own end: a library whose
// buffer overflows takes the remainder for data, which must never reach the door as keys.
class SubnegotiationLimit {
 public:
  // Far beyond any option this door takes or refuses, and within the library's buffer.
  static constexpr std::size_t kLimit = 1024;

  // Appends to `out` what of `in` goes on to the library.
  void Pass(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac, kDropping, kDroppingIac };
  void Command(std::uint8_t b, std::vector<std::uint8_t>& out);

  State state_ = State::kData;
  std::size_t length_ = 0;  // bytes of the subnegotiation so far
};

}  // namespace host
