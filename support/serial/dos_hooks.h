#pragma once

namespace serial {

// Saves DOS's vectors 1Ch, 20h, 21h and 28h and puts the driver's services in their place;
// notes where DOS keeps its busy flag. Done once, at the first open.
void HookDos();

// Puts the UARTs, the interrupt lines and every vector back as found, and forgets all ports.
// Runs when the program ends, by whichever path; running it twice is harmless.
void CleanUp();

}  // namespace serial
