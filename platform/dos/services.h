#pragma once

#include <cstdint>
#include <string>

namespace dos {

// What the host tells DOS about its environment (from the TQ_ settings).
struct DosOptions {
  bool share_installed = false;  // INT 2Fh 1000h answers installed
  std::uint8_t major_version = 6;
  std::uint8_t minor_version = 22;
  std::string drive_roots[26];  // host directory behind each drive letter A-Z; empty: no mapping
};

// Installs DOS into the machine's vector table: INT 20h, 21h, 28h and 2Fh. Call after
// machine::PowerOn; every later power-on installs it again with the default options.
void InstallDos(const DosOptions& options = {});

// The options DOS was installed with (the defaults before InstallDos).
const DosOptions& InstalledOptions();

// The segment DOS gives the program for its own data (transfer areas, names passed in DS:DX).
inline constexpr std::uint16_t kProgramDataSegment = 0x2000;

// The last retry setting accepted through 440Bh (retries, delay), for tests.
struct ShareRetry {
  std::uint16_t retries = 3;
  std::uint16_t delay = 1;
};
ShareRetry CurrentShareRetry();

// DOS's idle point: INT 28h. Polling loops call it between passes; the chain ends in the
// host's wait, which blocks until a key, a caller byte or the next whole second of the clock.
void Idle();
// The same for a loop that knows when it next has something to do without a key or a byte
// (a deadline, a clock it shows): `seconds` from now, and the wait lasts no longer than that.
void Idle(double seconds);

// The host's blocking wait behind INT 28h: until something happens, `seconds` at the longest.
// Set by the host; empty (returns at once) by default.
using IdleWait = void (*)(double seconds);
void SetIdleWait(IdleWait wait);

}  // namespace dos
