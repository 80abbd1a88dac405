#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/machine/line.h"

namespace fuzz {

// The line below a decorator under test: the fuzzer's bytes, whole or in pieces sized by the
// bytes themselves, and a bottomless sink for what goes the other way.
class FuzzLine : public machine::Line {
 public:
  FuzzLine(std::span<const std::uint8_t> bytes, bool pieces) : bytes_(bytes), pieces_(pieces) {}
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

}  // namespace fuzz
