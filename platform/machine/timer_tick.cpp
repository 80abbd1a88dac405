#include "platform/machine/timer_tick.h"

#include <atomic>
#include <cmath>

#include "platform/machine/bios_data_area.h"
#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/memory.h"
#include "platform/machine/pic.h"

namespace machine {

namespace {

constexpr std::uint16_t kBdaTickCount = 0x6C;  // dword
constexpr std::uint16_t kBdaMidnight = 0x70;
constexpr std::uint32_t kTicksPerDay = 0x1800B0;

std::atomic<bool> ticks_wanted{false};

void TimerService(Regs&) {
  std::uint32_t count = BiosTickCount() + 1;
  if (count >= kTicksPerDay) {
    count = 0;
    Poke(kBiosSegment, kBdaMidnight, 1);
  }
  PokeWord(kBiosSegment, kBdaTickCount, static_cast<std::uint16_t>(count));
  PokeWord(kBiosSegment, kBdaTickCount + 2, static_cast<std::uint16_t>(count >> 16));
  Regs user;
  Int(kIntUserTick, user);
  Out(kPicMasterCommand, kPicEoi);
}

void UserTick(Regs&) {}  // the BIOS's own 1Ch: an IRET for programs to chain in front of

}  // namespace

MonoTime TickTime(MonoTime start, std::int64_t n) {
  // Rounded up: at the returned time the tick is due, never a nanosecond before.
  const long double ns = std::ceil(static_cast<long double>(n) * kPitCountsPerTick * 1e9L / kPitHz);
  return start + std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
}

std::int64_t TicksDue(MonoTime start, MonoTime now) {
  if (now <= start) return 0;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
  return static_cast<std::int64_t>(static_cast<long double>(ns) * kPitHz /
                                   (kPitCountsPerTick * 1e9L));
}

void InstallTimerTick() {
  ticks_wanted = false;
  SetVector(kIntTimer, RegisterHandler(TimerService));
  SetVector(kIntUserTick, RegisterHandler(UserTick));
}

std::uint32_t BiosTickCount() {
  // The timer service writes the two words under the flag, from the machine thread: read them
  // the same way, as a program does with CLI around the two reads.
  InterruptsOff off;
  return PeekWord(kBiosSegment, kBdaTickCount) |
         (static_cast<std::uint32_t>(PeekWord(kBiosSegment, kBdaTickCount + 2)) << 16);
}

void SetTicksWanted(bool wanted) {
  // Asking for ticks must reach a thread that sleeps without a deadline.
  if (!ticks_wanted.exchange(wanted) && wanted) WakeMachine();
}

bool TicksWanted() { return ticks_wanted; }

}  // namespace machine
