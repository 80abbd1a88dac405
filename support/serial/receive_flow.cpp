#include "support/serial/receive_flow.h"

#include "platform/machine/io_bus.h"
#include "platform/machine/uart_registers.h"

namespace serial {

namespace {

// Room kept for what a line still delivers after RTS has dropped (a modem's last bytes).
constexpr std::uint16_t kHeadroom = 16;

void SetRts(const PortBlock& b, bool on) {
  const std::uint8_t mcr = machine::In(b.mcr_port);
  machine::Out(b.mcr_port,
               static_cast<std::uint8_t>(on ? mcr | uart::kMcrRts : mcr & ~uart::kMcrRts));
}

}  // namespace

void HoldReceiverWhenFull(PortBlock& b) {
  if (!b.cts_flow || b.rx_held || b.rx.count + kHeadroom < b.rx.size) return;
  b.rx_held = 1;
  SetRts(b, false);
}

void ReleaseReceiverWhenRoom(PortBlock& b) {
  // Let go at three quarters, so the caller is not started and stopped for every byte; at once
  // when flow control is off.
  if (!b.rx_held || (b.cts_flow && b.rx.count > b.rx.size - b.rx.size / 4)) return;
  machine::InterruptsOff off;  // the service side holds it too
  if (!b.rx_held) return;
  b.rx_held = 0;
  if (b.open && b.set_up) SetRts(b, true);
}

}  // namespace serial
