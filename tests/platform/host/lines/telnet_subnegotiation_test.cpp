#include "platform/host/lines/telnet_subnegotiation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace {

using namespace std::string_literals;

const std::string kSb = "\xFF\xFA"s, kSe = "\xFF\xF0"s;

// What the protocol library is handed of the caller's bytes, given in two pieces split at `at`.
std::string Passed(const std::string& in, std::size_t at) {
  SubnegotiationLimit limit;
  std::vector<std::uint8_t> out;
  const std::vector<std::uint8_t> bytes(in.begin(), in.end());
  limit.Pass(std::span(bytes).first(at), out);
  limit.Pass(std::span(bytes).subspan(at), out);
  return std::string(out.begin(), out.end());
}

// 1024 bytes after IAC SB, the option's included, is the most that reaches the library: enough
// for any option, and within the buffer the library keeps for one.
TEST(SubnegotiationLimit, CutsAfterTheThousandAndTwentyFourthByte) {
  const std::string full = "\x18" + std::string(1023, 'x');  // TERMINAL-TYPE and its text
  const struct {
    const char* what;
    std::string in, passed;
  } cases[] = {
      {"at the limit", kSb + full + kSe + "a", kSb + full + kSe + "a"},
      {"one byte over", kSb + full + "y" + kSe + "a", kSb + full + kSe + "a"},
      {"far over", kSb + full + std::string(5000, 'y') + kSe + "a", kSb + full + kSe + "a"},
      // An escaped FFh is one byte of the subnegotiation: as its last byte it fits, one past
      // the limit it is dropped whole, never left as an IAC that starts a command.
      {"FFh as the last byte", kSb + full.substr(0, 1023) + "\xFF\xFF"s + kSe + "a",
       kSb + full.substr(0, 1023) + "\xFF\xFF"s + kSe + "a"},
      {"FFh one past", kSb + full + "\xFF\xFF"s + "y" + kSe + "a", kSb + full + kSe + "a"},
  };
  for (const auto& c : cases) {
    // Whole, and split where the limit falls, since the caller's packets end anywhere.
    for (const std::size_t at : {c.in.size(), std::size_t{2 + 1024}}) {
      EXPECT_EQ(Passed(c.in, at), c.passed) << c.what << ", split at " << at;
    }
  }
}

}  // namespace
}  // namespace host
