#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// A text field of exactly N bytes: storing copies at most N bytes and pads with blanks;
// before anything is stored it holds N zero bytes.
template <std::size_t N>
class FixedText {
 public:
  FixedText() = default;

  FixedText& operator=(std::string_view value) {
    const std::size_t n = value.size() < N ? value.size() : N;
    for (std::size_t i = 0; i < N; ++i) bytes_[i] = i < n ? value[i] : ' ';
    return *this;
  }

  std::string str() const { return std::string(bytes_.data(), N); }
  std::string_view view() const { return std::string_view(bytes_.data(), N); }
  static constexpr std::size_t size() { return N; }
  friend bool operator==(const FixedText&, const FixedText&) = default;

 private:
  std::array<char, N> bytes_{};
};

}  // namespace kit
