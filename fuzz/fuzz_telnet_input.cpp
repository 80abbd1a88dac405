// What a telnet caller sends: any bytes, arriving in pieces of any size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "fuzz/fuzz_line.h"
#include "platform/host/lines/line_telnet.h"

namespace {

std::string WhatTheDoorReads(std::span<const std::uint8_t> bytes, bool pieces) {
  host::TelnetLine line(std::make_unique<fuzz::FuzzLine>(bytes, pieces));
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
