#pragma once

namespace machine {

// The CRT status port (CRT controller base + 6). Bit 0 (display enable off, i.e. retrace) and
// bit 3 (vertical retrace) toggle on every read, so code that waits for a retrace edge moves on.
void InstallVideoAdapter();

// Reads of the CRT status port since PowerOn (tests see whether a driver waits for retrace).
unsigned CrtStatusReads();

}  // namespace machine
