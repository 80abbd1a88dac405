// The counting wrappers the link puts between the kit and two of the serial driver's calls.
#include "tests/kit/terminal/driver_calls.h"

namespace {

terminal_test::DriverCalls counted;

}  // namespace

// The driver's own serial::ComModemBits and serial::ComRxCount, by their link names.
extern "C" {
void __real__ZN6serial12ComModemBitsEiPiRi(int port, int bits[8], int& status);
void __real__ZN6serial10ComRxCountEiRiS0_(int port, int& count, int& status);

void __wrap__ZN6serial12ComModemBitsEiPiRi(int port, int bits[8], int& status) {
  ++counted.modem_bits;
  __real__ZN6serial12ComModemBitsEiPiRi(port, bits, status);
}
void __wrap__ZN6serial10ComRxCountEiRiS0_(int port, int& count, int& status) {
  ++counted.rx_count;
  __real__ZN6serial10ComRxCountEiRiS0_(port, count, status);
}
}

namespace terminal_test {

DriverCalls CountedDriverCalls() { return counted; }
void ResetDriverCalls() { counted = {}; }

}  // namespace terminal_test
