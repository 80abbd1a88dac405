#pragma once

namespace terminal_test {

// How often the kit asked the serial driver for the modem status and for the count of received
// bytes since the last ResetDriverCalls: the test program's link sends the kit's calls of those
// two through counting wrappers (tests/CMakeLists.txt).
struct DriverCalls {
  int modem_bits = 0;
  int rx_count = 0;
};

DriverCalls CountedDriverCalls();
void ResetDriverCalls();

}  // namespace terminal_test
