#pragma once

#include "platform/machine/cpu.h"

namespace serial {

// The driver's timer-tick service on INT 1Ch: chains to the previous handler, then paces,
// restarts held output and services every open port at least every two ticks.
void ComTick(machine::Regs& regs);

}  // namespace serial
