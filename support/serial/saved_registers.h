#pragma once

#include "support/serial/driver_state.h"

namespace serial {

// The UART's DLL, DLM, IER, LCR and MCR as found before the door opened the port, and back.
void SaveRegisters(PortBlock& block);
void RestoreRegisters(const PortBlock& block);

}  // namespace serial
