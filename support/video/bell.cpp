#include "support/video/bell.h"

#include <cstdint>

#include "platform/machine/bios.h"
#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"

namespace video {

namespace {

constexpr std::uint16_t kTimerChannel2 = 0x42;
constexpr std::uint16_t kTimerControl = 0x43;
constexpr std::uint16_t kSystemControl = 0x61;
constexpr std::uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr std::uint8_t kSpeakerOn = 0x03;           // gate of channel 2 and speaker data
constexpr std::uint16_t kHighTone = 3840;           // about 311 Hz
constexpr std::uint16_t kLowTone = 10240;           // about 117 Hz

// The tone's length was a busy-wait tuned to the processor; the host's speaker turns each
// switch-on into one bell of its own length, so the switch goes straight back.
void Tone(std::uint16_t divisor) {
  machine::Out(kTimerControl, kChannel2SquareWave);
  machine::Out(kTimerChannel2, divisor & 0xFF);
  machine::Out(kTimerChannel2, divisor >> 8);
  const std::uint8_t before = machine::In(kSystemControl);
  machine::Out(kSystemControl, before | kSpeakerOn);
  machine::Out(kSystemControl, before);
}

}  // namespace

void SoundBell(const WindowRecord& window) {
  if (Driver.bell_mode_ == kBellSpeaker) {
    Tone(kHighTone);
    Tone(kLowTone);
  } else if (Driver.bell_mode_ == kBellBios) {
    machine::Regs regs;
    regs.set_ah(0x0E);
    regs.set_al(7);
    regs.set_bh(window.page_);
    machine::Int(machine::kIntVideo, regs);
  }
}

}  // namespace video
