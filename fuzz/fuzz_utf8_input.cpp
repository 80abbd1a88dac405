// What a caller on a UTF-8 line types: any bytes, arriving in pieces of any size, read by the
// door into rooms of any size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "fuzz/fuzz_line.h"
#include "platform/host/lines/line_utf8.h"

namespace {

std::string WhatTheDoorReads(std::span<const std::uint8_t> bytes, bool pieces) {
  host::Utf8Line line(std::make_unique<fuzz::FuzzLine>(bytes, pieces));
  std::string got;
  std::uint8_t buffer[16];
  for (std::size_t passes = 0; passes <= bytes.size() + 1; ++passes) {
    // Rooms of 1 to 16 bytes, as a nearly full wire gives them.
    const std::size_t room = pieces ? 1 + passes % sizeof buffer : sizeof buffer;
    const std::size_t n = line.Receive(std::span(buffer).first(room));
    if (n == 0) break;
    got.append(reinterpret_cast<const char*>(buffer), n);
  }
  return got;
}

// The keys below 80h, the marks left out: what the caller typed as plain keys.
std::string PlainKeys(std::string_view bytes) {
  std::string keys;
  for (const char c : bytes)
    if (static_cast<std::uint8_t>(c) < 0x80 && c != host::kNoCp437Form) keys += c;
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string whole = WhatTheDoorReads(bytes, false);
  // Never more than came, never a key the caller did not type (a byte of a character, a
  // broken sequence turned into a control), and the same however the bytes were split.
  if (whole.size() > size) __builtin_trap();
  const std::string typed(reinterpret_cast<const char*>(data), size);
  if (PlainKeys(whole) != PlainKeys(typed)) __builtin_trap();
  if (WhatTheDoorReads(bytes, true) != whole) __builtin_trap();
  return 0;
}
