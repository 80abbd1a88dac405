#include <algorithm>

#include "platform/machine/memory.h"
#include "support/serial/driver_state.h"
#include "support/serial/port_service.h"
#include "support/serial/port_table.h"
#include "support/serial/receive_flow.h"
#include "support/serial/serial_driver.h"

// The main side of the rings: it takes received bytes and adds bytes to send, one at a time,
// each count change one atomic step, so the service side may run at any moment in between.
namespace serial {

namespace {

std::uint8_t TakeReceived(PortBlock& b) {
  Ring& rx = b.rx;
  const std::uint8_t byte = b.space[rx.read];
  rx.read = rx.Next(rx.read);
  rx.count.fetch_sub(1);
  ReleaseReceiverWhenRoom(b);
  return byte;
}

// Bytes to send go in whole or not at all. `at(i)` gives byte i.
template <typename ByteAt>
int Queue(int port, std::size_t length, ByteAt at) {
  PortBlock* b = nullptr;
  int status = OpenPort(port, b);
  if (status != kOk || length == 0) return status;
  Ring& tx = b->tx;
  // The service side can only lower the count, so this snapshot never overstates the room.
  const std::uint16_t pending = tx.count;
  if (pending + length > tx.size) return kNoRoom;
  // The write position is stored once: its neighbours in the ring change on the service side,
  // and a store per byte would fight the other core for them.
  std::uint16_t write = tx.write;
  const std::uint16_t start = tx.start, end = tx.end;
  for (std::size_t i = 0; i < length; ++i) {
    b->space[write] = at(i);
    write = write == end ? start : static_cast<std::uint16_t>(write + 1);
  }
  tx.write = write;
  // The bytes are in place before the count shows them, so one step hands over the lot. The
  // service stops sending only when it finds the ring empty, and then asks for ticks as long as
  // bytes wait: only a ring that was empty at this step needs the transmitter started, and
  // bytes added behind others need no look at the interrupt flag.
  const std::uint16_t before = tx.count.fetch_add(static_cast<std::uint16_t>(length));
  if (before == 0) StartTransmitter(driver.port_slot[port - 1]);
  return kOk;
}

}  // namespace

void ComRxCount(int port, int& count, int& status) {
  PortBlock* b = nullptr;
  status = OpenPort(port, b);
  if (status == kOk) count = b->rx.count;
}

void ComReadString(int port, int maximum, std::string& text, int& status) {
  PortBlock* b = nullptr;
  text.clear();
  status = OpenPort(port, b);
  if (status != kOk) return;
  const int n = std::min<int>(b->rx.count, std::clamp(maximum, 0, kMaxRead));
  for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(TakeReceived(*b)));
}

void ComReadInto(int port, std::string& text, int& count, int& status) {
  PortBlock* b = nullptr;
  count = 0;
  status = OpenPort(port, b);
  if (status != kOk) return;
  const int n = std::min<int>(b->rx.count, static_cast<int>(text.size()));
  for (; count < n; ++count) text[count] = static_cast<char>(TakeReceived(*b));
}

void ComReadFar(int port, machine::FarPtr buffer, int maximum, int& count, int& status) {
  PortBlock* b = nullptr;
  count = 0;
  status = OpenPort(port, b);
  if (status != kOk) return;
  const int n = std::min<int>(b->rx.count, std::max(maximum, 0));
  for (; count < n; ++count)
    machine::Poke(buffer.segment, static_cast<std::uint16_t>(buffer.offset + count),
                  TakeReceived(*b));
}

void ComWriteString(int port, std::string_view text, int& status) {
  status =
      Queue(port, text.size(), [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); });
}

void ComWriteFar(int port, machine::FarPtr buffer, int length, int& status) {
  status = Queue(port, static_cast<std::size_t>(std::max(length, 0)), [&](std::size_t i) {
    return machine::Peek(buffer.segment, static_cast<std::uint16_t>(buffer.offset + i));
  });
}

void ComTxStatus(int port, int& sent, int& pending, int& status) {
  PortBlock* b = nullptr;
  status = OpenPort(port, b);
  if (status != kOk) return;
  // Looked at before it is taken: an exchange would claim the counter's cache line each time.
  sent = b->bytes_sent.load() ? b->bytes_sent.exchange(0) : 0;
  pending = b->tx.count;
}

void ComFindChar(int port, int ch, int& position, int& status) {
  PortBlock* b = nullptr;
  position = 0;
  status = OpenPort(port, b);
  if (status != kOk) return;
  const int waiting = b->rx.count;
  std::uint16_t at = b->rx.read;
  for (int i = 1; i <= waiting; ++i, at = b->rx.Next(at)) {
    if (b->space[at] == static_cast<std::uint8_t>(ch)) {
      position = i;
      return;
    }
  }
}

void ComFlushRx(int port, int& status) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status != kOk) return;
  machine::InterruptsOff off;  // both positions move: the service side must wait
  b->rx.Place(b->rx.start, b->rx.size);
  ReleaseReceiverWhenRoom(*b);
}

void ComFlushTx(int port, int& status) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status != kOk) return;
  machine::InterruptsOff off;
  b->tx.Place(b->tx.start, b->tx.size);
  UpdateTickDemand();
}

void ComBufferSizes(int port, int& receive_size, int& transmit_size, int& status) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status != kOk) return;
  receive_size = b->rx.size;
  transmit_size = b->tx.size;
}

void ComSplitBuffers(int port, int receive_size, int& status) {
  PortBlock* b = nullptr;
  status = MappedPort(port, b);
  if (status != kOk) return;
  if (receive_size < kMinRingSize || kRingSpace - receive_size < kMinRingSize) {
    status = kBadSplit;
    return;
  }
  machine::InterruptsOff off;
  b->rx.Place(0, static_cast<std::uint16_t>(receive_size));
  b->tx.Place(static_cast<std::uint16_t>(receive_size),
              static_cast<std::uint16_t>(kRingSpace - receive_size));
  ReleaseReceiverWhenRoom(*b);
  UpdateTickDemand();
}

}  // namespace serial
