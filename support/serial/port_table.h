#pragma once

#include "support/serial/driver_state.h"

namespace serial {

// The one-time set-up, run the first time a port is validated.
void InitialiseDriver();

// Checks the port number and maps it to a slot (the first free one) if it has none yet.
// Returns a status; on success `slot` is the port's slot (1 or 2).
int ValidatePort(int port, int& slot);

inline PortBlock& Block(int slot) { return blocks[slot - 1]; }

// Validates and maps the port, then requires it open. Returns a status.
int OpenPort(int port, PortBlock*& block);
// Validates and maps the port. Returns a status.
int MappedPort(int port, PortBlock*& block);

}  // namespace serial
