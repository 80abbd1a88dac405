/*
 * The setters share one template that finds the port's block, applies the change with interrupts
 * off and then works out again whether timer ticks are needed. When the port lookup fails, its
 * code is returned in status and nothing changes.
 */
#include "support/serial/driver_state.h"
#include "support/serial/port_service.h"
#include "support/serial/port_table.h"
#include "support/serial/receive_flow.h"
#include "support/serial/serial_driver.h"

// Hardware (CTS) and software (XON/XOFF) flow control, the transmit hold and pacing: settings
// the port service reads before each byte it sends.
namespace serial {

namespace {

template <typename Change>
void Set(int port, int& status, Change change) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status != kOk) return;
  {
    // Interrupts are off so that a service never sees half of a change that touches two fields.
    machine::InterruptsOff off;
    change(*b);
  }
  UpdateTickDemand();
}

}  // namespace

void ComCtsFlowOn(int port, int& status) {
  Set(port, status, [](PortBlock& b) { b.cts_flow = 1; });
}

void ComCtsFlowOff(int port, int& status) {
  Set(port, status, [](PortBlock& b) {
    b.cts_flow = 0;
    ReleaseReceiverWhenRoom(b);  // RTS holds nobody back without flow control
  });
}

// Transmit looks at this hold only while CTS flow control is off; with it on, the CTS line alone
// decides.
void ComTxHoldOn(int port, int& status) {
  Set(port, status, [](PortBlock& b) { b.tx_hold = 1; });
}

void ComTxHoldOff(int port, int& status) {
  Set(port, status, [](PortBlock& b) { b.tx_hold = 0; });
}

void ComXonXoffOn(int port, int& status) {
  Set(port, status, [](PortBlock& b) {
    b.xon_xoff = 1;
    b.xoff_timer = 0;
  });
}

void ComXonXoffOff(int port, int& status) {
  Set(port, status, [](PortBlock& b) {
    b.xon_xoff = 0;
    // Transmit obeys stopped even with XON/XOFF off, and Receive no longer looks for an XON then,
    // so a stop left standing would never end.
    b.stopped = 0;
  });
}

void ComSetXonXoffChars(int port, int xon, int xoff, int& status) {
  Set(port, status, [&](PortBlock& b) {
    // Only the low eight bits are kept, so 273 is stored as 17.
    b.xon_char = static_cast<std::uint8_t>(xon);
    b.xoff_char = static_cast<std::uint8_t>(xoff);
  });
}

void ComSetPacing(int port, int tenths, int& status) {
  // 18.2 ticks a second, rounded half up.
  const int ticks = (tenths * 182 + 50) / 100;
  // A pause of 10 tenths gives 1870 / 100 = 18 ticks, and 5 tenths give 960 / 100 = 9. Zero ticks
  // turn pacing off, as Send then starts no countdown.
  Set(port, status, [&](PortBlock& b) {
    b.pacing_value = static_cast<std::uint16_t>(tenths);
    b.pacing_ticks = static_cast<std::uint16_t>(ticks);
  });
}

void ComSetPacingTicks(int port, int ticks, int& status) {
  Set(port, status, [&](PortBlock& b) {
    b.pacing_value = static_cast<std::uint16_t>(ticks);
    b.pacing_ticks = static_cast<std::uint16_t>(ticks);
  });
}

void ComGetPacing(int port, int& ticks, int& status) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status == kOk) ticks = b->pacing_ticks;
}

}  // namespace serial
