#pragma once

#include "support/serial/driver_state.h"

// Receive flow control. With CTS flow control on, the port's flow control works both ways: RTS
// drops while the receive ring is nearly full, so a caller whose line can wait (a modem that
// honours RTS, a socket, a pipe, a pty) is held back rather than losing bytes to the full ring,
// and rises again once the door has taken enough of them.
namespace serial {

// The service side, after storing a byte.
void HoldReceiverWhenFull(PortBlock& b);
// The main side, after taking bytes, emptying the ring or turning flow control off.
void ReleaseReceiverWhenRoom(PortBlock& b);

}  // namespace serial
