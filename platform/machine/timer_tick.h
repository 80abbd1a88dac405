#pragma once

#include <chrono>
#include <cstdint>

#include "platform/machine/line.h"

namespace machine {

inline constexpr std::uint8_t kIntTimer = 0x08;     // IRQ 0
inline constexpr std::uint8_t kIntUserTick = 0x1C;  // the BIOS timer service calls it every tick

// Timer channel 0 counts 65536 periods of 1.193182 MHz: about 18.2 ticks a second.
inline constexpr std::int64_t kPitHz = 1193182;
inline constexpr std::int64_t kPitCountsPerTick = 65536;

// The time at which tick n (counted from `start`) is due, and how many are due by `now`.
MonoTime TickTime(MonoTime start, std::int64_t n);
std::int64_t TicksDue(MonoTime start, MonoTime now);

// The BIOS timer service on INT 08h (counts ticks in the data area, calls INT 1Ch, ends the
// interrupt) and an empty INT 1Ch. PowerOn calls it.
void InstallTimerTick();

// The tick count at 40:6Ch.
std::uint32_t BiosTickCount();

// Whether some tick user needs ticks in real time (a countdown that must run out on time).
// While nobody does, an idle machine thread does not wake for ticks; the ticks that fell due
// meanwhile are run when something else wakes it. The owner sets it after each change.
void SetTicksWanted(bool wanted);
bool TicksWanted();

}  // namespace machine
