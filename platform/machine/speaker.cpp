/*
 * Turns port writes into bells: 42h and 43h assemble a divisor, and the write to 61h that
 * completes both speaker bits counts a beep and passes the divisor to the sink, if one is set.
 */
#include "platform/machine/speaker.h"

#include "platform/machine/io_bus.h"

namespace machine {

namespace {

constexpr std::uint16_t kTimerChannel2 = 0x42;
constexpr std::uint16_t kTimerControl = 0x43;
constexpr std::uint16_t kSystemControl = 0x61;
constexpr std::uint8_t kSpeakerBits = 0x03;  // gate of channel 2, speaker data

BellSink bell_sink = nullptr;

// Timer channel 2 (square wave for the speaker) and system control port B.
struct Speaker : IoDevice {
  std::uint16_t divisor = 0;
  bool low_byte_next = true;
  std::uint8_t port_b = 0;
  unsigned beeps = 0;

  std::uint8_t In(std::uint16_t port) override {
    if (port == kSystemControl) return port_b;
    return kFloatingBus;
  }

  void Out(std::uint16_t port, std::uint8_t value) override {
    if (port == kTimerControl) {
      if ((value >> 6) == 2) low_byte_next = true;  // channel 2 selected: low byte comes first
    } else if (port == kTimerChannel2) {
      // The low byte also clears the high one: A9h gives 00A9h, then 04h gives 04A9h.
      divisor = low_byte_next ? value : static_cast<std::uint16_t>((divisor & 0xFF) | (value << 8));
      low_byte_next = !low_byte_next;
    } else if (port == kSystemControl) {
      // Taken before port_b is overwritten, so rewriting 03h over 03h sounds nothing, while 01h to
      // 03h does.
      const bool was_on = (port_b & kSpeakerBits) == kSpeakerBits;
      port_b = value;
      if (!was_on && (value & kSpeakerBits) == kSpeakerBits) {
        ++beeps;
        if (bell_sink) bell_sink(divisor);
      }
    }
  }
};

Speaker speaker;

}  // namespace

void SetBellSink(BellSink sink) { bell_sink = sink; }

unsigned SpeakerBeeps() { return speaker.beeps; }

void InstallSpeaker() {
  // Zeroes the beep count too, but bell_sink lives outside the struct and stays set.
  speaker = Speaker{};
  MapPorts(kTimerChannel2, 2, &speaker);
  MapPorts(kSystemControl, 1, &speaker);
}

}  // namespace machine
