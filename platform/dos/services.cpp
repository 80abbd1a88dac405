#include "platform/dos/services.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/exec.h"
#include "platform/dos/find_first.h"
#include "platform/dos/hang_up.h"
#include "platform/dos/program.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"

namespace dos {

namespace {

// DOS's own data, below the program: the busy flag lives here.
constexpr std::uint16_t kDosDataSegment = 0x0070;
constexpr std::uint16_t kBusyFlagOffset = 0x0010;

// The longest name DOS takes in DS:DX, its zero byte included.
constexpr std::size_t kMaxPathBytes = 128;

// DOS error codes in AX.
constexpr std::uint16_t kErrorInvalidFunction = 1;
constexpr std::uint16_t kErrorPathNotFound = 3;

DosOptions options;
ShareRetry share_retry;
IdleWait idle_wait = nullptr;
// How long the program's next INT 28h may wait, when the program said (Idle with seconds).
std::optional<double> idle_for;
machine::FarPtr transfer_area{kProgramDataSegment, 0x0080};

// The busy flag is raised for as long as a DOS function runs, however it is left.
class Busy {
 public:
  Busy() { Poke(+1); }
  ~Busy() { Poke(-1); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  static void Poke(int step) {
    const int now = machine::Peek(kDosDataSegment, kBusyFlagOffset) + step;
    machine::Poke(kDosDataSegment, kBusyFlagOffset, static_cast<std::uint8_t>(now));
  }
};

void Fail(machine::Regs& r, std::uint16_t code) {
  r.ax = code;
  r.carry = true;
}

void Succeed(machine::Regs& r, std::uint16_t ax) {
  r.ax = ax;
  r.carry = false;
}

// The zero-ended name at DS:DX; false when it has no end within DOS's limit.
bool ReadName(const machine::Regs& r, std::string& name) {
  name.clear();
  for (std::size_t i = 0; i < kMaxPathBytes; ++i) {
    const std::uint8_t c = machine::Peek(r.ds, static_cast<std::uint16_t>(r.dx + i));
    if (c == 0) return true;
    name += static_cast<char>(c);
  }
  return false;
}

void PokeWordAt(machine::FarPtr at, std::uint16_t offset, std::uint16_t value) {
  machine::PokeWord(at.segment, static_cast<std::uint16_t>(at.offset + offset), value);
}

void FindFirstService(machine::Regs& r) {
  std::string name;
  if (!ReadName(r, name)) return Fail(r, kErrorPathNotFound);
  FoundFile found;
  const DosError error = FindFirst(name, r.cl(), found);
  if (error != DosError::kNone) return Fail(r, static_cast<std::uint16_t>(error));
  // The find record: 21 bytes of DOS's own, then attribute, time, date, size and the name.
  const machine::FarPtr dta = transfer_area;
  for (std::uint16_t i = 0; i < 21; ++i)
    machine::Poke(dta.segment, static_cast<std::uint16_t>(dta.offset + i), 0);
  machine::Poke(dta.segment, static_cast<std::uint16_t>(dta.offset + 21), found.attribute);
  PokeWordAt(dta, 22, found.time);
  PokeWordAt(dta, 24, found.date);
  PokeWordAt(dta, 26, static_cast<std::uint16_t>(found.size & 0xFFFF));
  PokeWordAt(dta, 28, static_cast<std::uint16_t>(found.size >> 16));
  for (std::uint16_t i = 0; i < 13; ++i) {
    const std::uint8_t c = i < found.name.size() ? static_cast<std::uint8_t>(found.name[i]) : 0;
    machine::Poke(dta.segment, static_cast<std::uint16_t>(dta.offset + 30 + i), c);
  }
  Succeed(r, 0);
}

[[noreturn]] void Terminate(int exit_code) {
  RunEndHooks();
  throw ProgramEnded{exit_code};
}

void IoctlService(machine::Regs& r) {
  if (r.al() != 0x0B) return Fail(r, kErrorInvalidFunction);
  share_retry = {r.dx, r.cx};
  r.carry = false;
}

// Load and run: the program named at DS:DX runs on the sysop's terminal until it ends. The
// parameter block at ES:BX is not read: the programs run here take no command tail.
void ExecService(machine::Regs& r) {
  std::string name;
  if (!ReadName(r, name)) return Fail(r, kErrorPathNotFound);
  const std::uint16_t error = RunProgram(name);
  if (error != 0) return Fail(r, error);
  Succeed(r, 0);
}

void FunctionService(machine::Regs& r) {
  const Busy busy;
  switch (r.ah()) {
    case 0x1A:
      transfer_area = {r.ds, r.dx};
      break;
    case 0x25:
      machine::SetVector(r.al(), {r.ds, r.dx});
      break;
    case 0x2A: {
      const ClockReading now = Now();
      r.cx = static_cast<std::uint16_t>(now.year);
      r.set_dh(static_cast<std::uint8_t>(now.month));
      r.set_dl(static_cast<std::uint8_t>(now.day));
      r.set_al(static_cast<std::uint8_t>(now.weekday));
      break;
    }
    case 0x2B:
      // The host's clock is not DOS's to set; the multitasker's presence query, which comes in
      // as a set-date request with its signature in CX and DX, gets the same "no" from DOS.
      r.set_al(0xFF);
      break;
    case 0x2C: {
      const ClockReading now = Now();
      r.set_ch(static_cast<std::uint8_t>(now.hour));
      r.set_cl(static_cast<std::uint8_t>(now.minute));
      r.set_dh(static_cast<std::uint8_t>(now.second));
      r.set_dl(static_cast<std::uint8_t>(now.hundredths));
      break;
    }
    case 0x30:
      r.set_al(options.major_version);
      r.set_ah(options.minor_version);
      r.bx = 0;
      r.cx = 0;
      break;
    case 0x34:
      r.es = kDosDataSegment;
      r.bx = kBusyFlagOffset;
      break;
    case 0x35: {
      const machine::FarPtr vector = machine::GetVector(r.al());
      r.es = vector.segment;
      r.bx = vector.offset;
      break;
    }
    case 0x44:
      IoctlService(r);
      break;
    case 0x4B:
      if (r.al() != 0x00) return Fail(r, kErrorInvalidFunction);
      ExecService(r);
      break;
    case 0x4C:
      Terminate(r.al());
    case 0x4E:
      FindFirstService(r);
      break;
    default:
      Fail(r, kErrorInvalidFunction);
      break;
  }
}

void TerminateService(machine::Regs&) { Terminate(0); }

// Seconds to the clock's next whole second. The clock's hundredths are cut, not rounded, so a
// wait this long never ends before the second has turned.
double UntilNextSecond() { return 1.0 - Now().hundredths / 100.0; }

void IdleService(machine::Regs&) {
  if (idle_wait) idle_wait(idle_for ? *idle_for : UntilNextSecond());
}

void MultiplexService(machine::Regs& r) {
  if (r.ax == 0x1000 && options.share_installed) r.set_al(0xFF);
}

void Install(const DosOptions& dos_options) {
  options = dos_options;
  share_retry = {};
  transfer_area = {kProgramDataSegment, 0x0080};
  machine::Poke(kDosDataSegment, kBusyFlagOffset, 0);
  machine::SetVector(0x20, machine::RegisterHandler(TerminateService));
  machine::SetVector(0x21, machine::RegisterHandler(FunctionService));
  machine::SetVector(0x28, machine::RegisterHandler(IdleService));
  machine::SetVector(0x2F, machine::RegisterHandler(MultiplexService));
}

// A power-on wipes the vector table: DOS comes back as installed with the default options.
void ReinstallDos() { Install({}); }

}  // namespace

void InstallDos(const DosOptions& dos_options) {
  Install(dos_options);
  machine::RegisterReset(ReinstallDos);
}

const DosOptions& InstalledOptions() { return options; }

ShareRetry CurrentShareRetry() { return share_retry; }

void Idle() {
  machine::Regs regs;
  machine::Int(0x28, regs);
  CheckHangUp();
}

void Idle(double seconds) {
  idle_for = std::max(seconds, 0.0);
  machine::Regs regs;
  machine::Int(0x28, regs);
  idle_for.reset();
  CheckHangUp();
}

void SetIdleWait(IdleWait wait) { idle_wait = wait; }

}  // namespace dos
