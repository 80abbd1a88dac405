#pragma once

#include "platform/machine/cpu.h"
#include "support/serial/driver_state.h"

namespace serial {

// Services one slot's UART: samples MSR and LSR, sends a byte if it may, takes a received
// byte, counts line errors, and repeats while the UART reports an interrupt. Call with
// interrupts disabled. Skipped when a service of the same slot is already running.
void ServiceSlot(int slot);

// The transmit start of a write into an idle ring: a service with interrupts disabled, on the
// machine thread when it runs (the program only hands it over).
void StartTransmitter(int slot);

// The driver's interrupt entry for a line: services each slot on it in chain order, then ends
// the interrupt. It does not call the line's previous handler.
machine::FarPtr InterruptEntry(int irq);

// Tells the machine whether an open port needs timer ticks in real time (a countdown, a held
// or paced transmitter, bytes waiting to go). An idle port needs none: its watchdog can run
// whenever the machine next wakes.
void UpdateTickDemand();

}  // namespace serial
