// What a telnet caller sends: any bytes, arriving in pieces of any size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/host/line_telnet.h"

namespace {

// The socket below the telnet line: the fuzzer's bytes, whole or in pieces sized by the bytes
// themselves, and a bottomless sink for the answers.
class FuzzSocket : public machine::Line {
 public:
  FuzzSocket(std::span<const std::uint8_t> bytes, bool pieces) : bytes_(bytes), pieces_(pieces) {}
  std::size_t Receive(std::span<std::uint8_t> into) override {
    if (bytes_.empty()) return 0;
    const std::size_t most = pieces_ ? std::size_t{1} + bytes_[0] % 7 : bytes_.size();
    const std::size_t piece = std::min({into.size(), bytes_.size(), most});
    std::copy_n(bytes_.begin(), piece, into.begin());
    bytes_ = bytes_.subspan(piece);
    return piece;
  }
  std::size_t Send(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
  machine::ModemStatus Status() override { return {.dcd = true, .cts = true, .dsr = true}; }

 private:
  std::span<const std::uint8_t> bytes_;
  bool pieces_;
};

std::string WhatTheDoorReads(std::span<const std::uint8_t> bytes, bool pieces) {
  host::TelnetLine line(std::make_unique<FuzzSocket>(bytes, pieces));
  std::string got;
  std::uint8_t buffer[64];
  for (std::size_t passes = 0; passes <= bytes.size(); ++passes) {
    const std::size_t n = line.Receive(buffer);
    if (n == 0) break;
    got.append(reinterpret_cast<const char*>(buffer), n);
  }
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string whole = WhatTheDoorReads(std::span(data, size), false);
  // The protocol only ever removes bytes, and how the bytes were split on the way (an Enter
  // or an IAC sequence across two packets) changes nothing.
  if (whole.size() > size) __builtin_trap();
  if (WhatTheDoorReads(std::span(data, size), true) != whole) __builtin_trap();
  return 0;
}
