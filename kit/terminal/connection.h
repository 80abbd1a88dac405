#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kit/state/caller_record.h"
#include "support/serial/serial_driver.h"

namespace kit {

// The layer between the door and the serial driver: the port opened, keys read, text sent, the
// carrier watched. A lost carrier goes up to supervision's carrier-loss sequence.
void OpenCommPort(const std::string& irq_override, const std::string& address_override);

int CarrierPresent();
// The carrier is gone and no key the caller sent before it went is left to take: what every
// carrier test of the door acts on.
bool CallerGone();
void ReadRemoteKey(std::string& key);
void RemoteKeysWaiting(int& count);
// RemoteKeysWaiting, then ReadRemoteKey when a key waits, on one test of the carrier and one
// count of the waiting keys: the keys' own path (GetKey, RemoteKey).
void ReadWaitingKey(std::string& key);
void SendToCaller(std::string_view text);
void PauseSeconds(int seconds);

// How a wait for the transmit ring ended: the room asked for is free, the carrier went, or the
// ring stopped moving for as long as the wait allows.
enum class RingWait { kRoom, kCarrierGone, kStalled };

// Waits until room bytes are free in the transmit ring (the ring's whole size: until it has
// drained), without looking at the carrier first. A ring that has not moved for stall_seconds
// is held by flow control for good.
RingWait WaitForTransmitRoom(std::size_t room, long stall_seconds);

// Waits until length more bytes fit in the transmit ring, without looking at the carrier
// first. False when the carrier went while waiting. A ring that has not drained for 60 seconds
// is a line that has gone: the carrier-loss sequence (false too, where nothing is installed
// under the hook to end the door).
bool WaitForRoom(std::size_t length);

// The text into the transmit ring in ring-sized pieces, each once it has room (WaitForRoom).
// False, with the rest dropped, when the carrier went while waiting. Inline: the output engine
// calls it for every run of plain text.
inline bool WriteInRingPieces(std::string_view text) {
  // A text longer than the ring would never find room as a whole: it goes in ring-sized pieces.
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, serial::kRingSize);
    text.remove_prefix(piece.size());
    if (!WaitForRoom(piece.size())) return false;
    int status = 0;
    serial::ComWriteString(Caller.ComPort, piece, status);
  }
  return true;
}

}  // namespace kit
