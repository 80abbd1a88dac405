#pragma once

#include <cstdint>

namespace serial {

// The vector of an IRQ line as this driver installs it: 8 + IRQ on the first controller,
// 68h + IRQ on the second.
std::uint8_t VectorOf(int irq);

// The interrupt controllers' mask bits. Lines 8-15 sit behind the first controller's IRQ 2,
// which unmasking turns on and masking leaves on.
void UnmaskIrq(int irq);
void MaskIrq(int irq);

// Non-specific end of interrupt, to the second controller too for lines 8-15.
void EndOfInterrupt(int irq);

}  // namespace serial
