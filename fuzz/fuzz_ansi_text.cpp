// Arbitrary bytes through the window driver's ANSI interpreter, in both windows and in pieces,
// so sequences split across writes are exercised too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/machine/machine.h"
#include "support/video/door_windows.h"
#include "support/video/window_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  machine::PowerOn();
  int error = 0;
  video::DefineDoorWindows(error);
  video::SetBellMode(0xFF);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte picks the piece length, so the corpus explores split sequences.
  const std::size_t piece = size ? (data[0] % 16) + 1 : 1;
  for (std::size_t at = 0; at < text.size(); at += piece)
    video::WriteText(1 + static_cast<int>(at / piece % 2 == 1 && data[0] & 0x80),
                     text.substr(at, piece), error);
  return 0;
}
