// What a caller behind a board that converts only the door's output types: UTF-8 or code page
// 437, any bytes, arriving in pieces of any size, read by the door into rooms of any size.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "fuzz/fuzz_line.h"
#include "platform/host/lines/line_utf8_input.h"

namespace {

std::string WhatTheDoorReads(std::span<const std::uint8_t> bytes, bool pieces) {
  // The clock stands still while the bytes come, so no begun character is let go early; after
  // them it moves past the wait, which hands on what is still held.
  machine::MonoTime now{};
  host::Utf8InputLine line(std::make_unique<fuzz::FuzzLine>(bytes, pieces), [&] { return now; });
  std::string got;
  std::uint8_t buffer[16];
  for (std::size_t passes = 0; passes <= bytes.size() + 8; ++passes) {
    const std::size_t room = pieces ? 1 + passes % sizeof buffer : sizeof buffer;
    const std::size_t n = line.Receive(std::span(buffer).first(room));
    if (n == 0 && now != machine::MonoTime{}) break;
    if (n == 0) now += host::Utf8InputLine::kLeadWait;
    got.append(reinterpret_cast<const char*>(buffer), n);
  }
  return got;
}

// The keys below 80h, the marks left out.
std::string PlainKeys(std::string_view bytes) {
  std::string keys;
  for (const char c : bytes)
    if (static_cast<std::uint8_t>(c) < 0x80 && c != '?') keys += c;
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string whole = WhatTheDoorReads(bytes, false);
  const std::string typed(reinterpret_cast<const char*>(data), size);
  // Never more than came, nothing lost but what a character's bytes became, never a key the
  // caller did not type, and the same however the bytes were split.
  if (whole.size() > size) __builtin_trap();
  if (PlainKeys(whole) != PlainKeys(typed)) __builtin_trap();
  if (WhatTheDoorReads(bytes, true) != whole) __builtin_trap();
  // Code page 437 that is no UTF-8 at all (no byte that can begin a character) is read as typed.
  bool leads = false;
  for (const std::uint8_t b : bytes) leads |= b >= 0xC2 && b <= 0xF4;
  if (!leads && whole != typed) __builtin_trap();
  return 0;
}
