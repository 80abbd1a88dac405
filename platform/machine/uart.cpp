#include "platform/machine/uart.h"

#include <array>

#include "platform/machine/bios_data_area.h"
#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/memory.h"
#include "platform/machine/pic.h"
#include "platform/machine/uart_registers.h"

namespace machine {

namespace {

using namespace uart;

// The line status bits the 8250 latches for what its line saw.
std::uint8_t ErrorBits(LineErrors errors) {
  return static_cast<std::uint8_t>(
      (errors.break_signal ? kLsrBreak : 0) | (errors.framing ? kLsrFraming : 0) |
      (errors.parity ? kLsrParity : 0) | (errors.overrun ? kLsrOverrun : 0));
}

// The wire between a UART and its line: bytes waiting to go one way. Receiving stops taking
// bytes from the line while it is full, so nothing is lost on our side of the line.
struct Wire {
  static constexpr std::size_t kSize = 4096;
  std::array<std::uint8_t, kSize> bytes{};
  std::size_t head = 0;
  std::size_t count = 0;

  bool Empty() const { return count == 0; }
  bool Full() const { return count == kSize; }
  void Push(std::uint8_t b) {
    bytes[(head + count) % kSize] = b;
    ++count;
  }
  std::uint8_t Pop() {
    const std::uint8_t b = bytes[head];
    head = (head + 1) % kSize;
    --count;
    return b;
  }
  // The waiting bytes as two runs: up to the end of the array, then on from its start.
  void WaitingRuns(std::span<const std::uint8_t> (&runs)[2]) const {
    const std::size_t first = std::min(count, kSize - head);
    runs[0] = {bytes.data() + head, first};
    runs[1] = {bytes.data(), count - first};
  }
  void Drop(std::size_t n) {
    head = (head + n) % kSize;
    count -= n;
  }
  // The free space as two runs, the same way.
  void RoomRuns(std::span<std::uint8_t> (&runs)[2]) {
    const std::size_t tail = (head + count) % kSize;
    const std::size_t free = kSize - count;
    const std::size_t first = std::min(free, kSize - tail);
    runs[0] = {bytes.data() + tail, first};
    runs[1] = {bytes.data(), free - first};
  }
  void Add(std::size_t n) { count += n; }
};

// One 8250: a byte per register, then what the chip keeps to itself. Every access holds the
// interrupt flag, the program's port I/O as the machine thread's pump: the interrupt service
// already holds it for its port accesses, so the device needs no lock of its own.
struct Uart : IoDevice {
  std::uint8_t rbr_ = 0, thr_ = 0, ier_ = 0, iir_ = kIirNoInterrupt, lcr_ = 0, mcr_ = 0;
  std::uint8_t lsr_ = kLsrThre | kLsrTemt, msr_ = 0, scr_ = 0, dll_ = 0, dlm_ = 0;

  bool thre_pending_ = false;  // a THRE interrupt not yet taken by reading IIR
  bool line_blocked_ = false;  // the line took fewer bytes than offered: CTS shows low
  ModemStatus line_status_;    // as last sampled from the line
  ModemControl control_sent_;
  Framing framing_sent_;
  Wire from_line_;
  Wire to_line_;

  std::uint16_t base_ = 0;
  int irq_ = 0;
  std::uint32_t source_ = 0;
  bool irq_up_ = false;      // the level the PIC was last told
  bool level_ = false;       // the level the registers call for now
  bool dropped_ = false;     // the level went down since the PIC was last told
  bool shares_irq_ = false;  // another UART is on the same line
  bool stale_ = false;       // level_ or dropped_ not yet passed on
  Line* line_ = nullptr;
  bool holds_back_ = false;      // the line's CanHoldBack
  bool more_to_read_ = true;     // the last receive filled its room: the line may have more
  std::uint32_t rbr_reads_ = 0;  // bytes the program took from RBR

  // Passes the line's changes since the last call on to the PIC: a line that went down and is
  // up again raises a new request, as the steps one by one would have.
  void DriveIrqLine() {
    stale_ = false;
    if (dropped_ && irq_up_) {
      SetIrqLevel(irq_, source_, false);
      irq_up_ = false;
    }
    dropped_ = false;
    if (level_ != irq_up_) {
      SetIrqLevel(irq_, source_, level_);
      irq_up_ = level_;
    }
  }

  // The one place that decides IIR and the interrupt line, in the 8250's priority order. Both
  // follow the registers after every access, so an access that changed none of them (a status
  // read with nothing to clear, the bulk of a service's reads) need not call it.
  void UpdateInterrupt() {
    if ((ier_ & kIerLineStatus) && (lsr_ & kLsrErrors))
      iir_ = kIirLineStatus;
    else if ((ier_ & kIerRxData) && (lsr_ & kLsrDataReady))
      iir_ = kIirRxData;
    else if ((ier_ & kIerTxEmpty) && thre_pending_)
      iir_ = kIirTxEmpty;
    else if ((ier_ & kIerModemStatus) && (msr_ & kMsrDeltas))
      iir_ = kIirModemStatus;
    else
      iir_ = kIirNoInterrupt;
    const bool up = (iir_ & kIirNoInterrupt) == 0 && (mcr_ & kMcrOut2);
    if (up == level_) return;
    level_ = up;
    dropped_ |= !up;
    if (shares_irq_) {
      DriveIrqLine();
    } else if (!stale_) {
      stale_ = true;
      cpu_detail::irq_lines_stale = true;
    }
  }

  // A program that has the line up (DTR) and RTS low asks to be sent nothing for now: a line
  // that can wait keeps its bytes on the wire, and in the line.
  bool ReceiverOpen() const { return !holds_back_ || (mcr_ & kMcrRts) || !(mcr_ & kMcrDtr); }

  void LoadReceiver() {
    if (!(lsr_ & kLsrDataReady) && !from_line_.Empty() && ReceiverOpen()) {
      const bool was_full = from_line_.Full();
      rbr_ = from_line_.Pop();
      lsr_ |= kLsrDataReady;
      if (was_full) WakeMachine();  // room again: the machine thread may read the line
    }
  }

  // The holding register moves to the wire as soon as the wire has room.
  void MoveHoldingRegister() {
    if ((lsr_ & kLsrThre) || to_line_.Full()) return;
    if (to_line_.Empty()) WakeMachineToPump();
    to_line_.Push(thr_);
    lsr_ |= kLsrThre;
    thre_pending_ = true;
  }

  Framing CurrentFraming() const {
    return {static_cast<std::uint16_t>(dll_ | (dlm_ << 8)),
            static_cast<std::uint8_t>(lcr_ & ~kLcrDlab)};
  }
  ModemControl CurrentControl() const { return {(mcr_ & kMcrDtr) != 0, (mcr_ & kMcrRts) != 0}; }
  void NoteLineSettings() {
    if (CurrentFraming() != framing_sent_ || CurrentControl() != control_sent_) WakeMachine();
  }

  std::uint8_t StatusBits() const {
    std::uint8_t bits = 0;
    if (line_status_.cts && !line_blocked_) bits |= kMsrCts;
    if (line_status_.dsr) bits |= kMsrDsr;
    if (line_status_.ri) bits |= kMsrRi;
    if (line_status_.dcd) bits |= kMsrDcd;
    return bits;
  }

  // New line states into the MSR, with the delta bits the 8250 latches.
  void UpdateModemStatus() {
    const std::uint8_t now = StatusBits();
    const std::uint8_t changed = static_cast<std::uint8_t>((msr_ ^ now) & 0xF0);
    if (changed & kMsrCts) msr_ |= kMsrDeltaCts;
    if (changed & kMsrDsr) msr_ |= kMsrDeltaDsr;
    if (changed & kMsrDcd) msr_ |= kMsrDeltaDcd;
    if ((changed & kMsrRi) && !(now & kMsrRi)) msr_ |= kMsrTrailingRi;  // ring ended
    msr_ = static_cast<std::uint8_t>((msr_ & kMsrDeltas) | now);
  }

  std::uint8_t In(std::uint16_t port) override {
    InterruptsOff off;
    std::uint8_t value = 0;
    switch (port - base_) {
      case kRbr:
        if (lcr_ & kLcrDlab) return dll_;
        // Reading the receive buffer empties it; the next byte on the wire follows at once.
        value = rbr_;
        if (lsr_ & kLsrDataReady) ++rbr_reads_;
        lsr_ &= ~kLsrDataReady;
        LoadReceiver();
        break;
      case kIer:
        return (lcr_ & kLcrDlab) ? dlm_ : ier_;
      case kIir:
        // Reading IIR while it names THRE is the acknowledgement of that interrupt.
        value = iir_;
        if ((iir_ & kIirIdMask) != kIirTxEmpty) return value;
        thre_pending_ = false;
        break;
      case kLcr:
        return lcr_;
      case kMcr:
        return mcr_;
      case kLsr:
        // Reading LSR clears the error bits it reports.
        value = lsr_;
        if (!(value & kLsrErrors)) return value;  // nothing cleared: IIR stays as it is
        lsr_ &= ~kLsrErrors;
        break;
      case kMsr:
        // Reading MSR clears the delta bits it reports.
        value = msr_;
        if (!(value & kMsrDeltas)) return value;
        msr_ &= ~kMsrDeltas;
        break;
      default:
        return scr_;
    }
    UpdateInterrupt();
    return value;
  }

  void Out(std::uint16_t port, std::uint8_t value) override {
    InterruptsOff off;
    switch (port - base_) {
      case kThr:
        if (lcr_ & kLcrDlab) {
          dll_ = value;
          NoteLineSettings();
          return;
        }
        WriteHoldingRegister(value);
        break;
      case kIer:
        if (lcr_ & kLcrDlab) {
          dlm_ = value;
          NoteLineSettings();
          return;
        }
        // Enabling the THRE interrupt with the holding register empty raises it at once.
        if (!(ier_ & kIerTxEmpty) && (value & kIerTxEmpty) && (lsr_ & kLsrThre))
          thre_pending_ = true;
        ier_ = value & kIerMask;
        break;
      case kFcr:
        return;  // an 8250 has no FIFO
      case kLcr:
        // Break output is not modelled: the break bit reads back as written and goes to the
        // line with the framing, which sends no break for it (the driver never sets it).
        lcr_ = value;
        NoteLineSettings();
        return;
      case kMcr:
        // Loopback is not modelled: the loop bit reads back as written, yet the bytes still go
        // to the line and the MSR still follows the line (the driver never sets it).
        mcr_ = value & kMcrMask;
        NoteLineSettings();
        LoadReceiver();  // RTS up again lets a held byte in
        break;
      case kLsr:
      case kMsr:
        return;  // factory test registers: writes do nothing useful
      default:
        scr_ = value;
        return;
    }
    UpdateInterrupt();
  }

  void WriteHoldingRegister(std::uint8_t value) {
    // Writing while THRE is clear overwrites the byte still waiting, as on the chip.
    thr_ = value;
    lsr_ &= ~(kLsrThre | kLsrTemt);
    thre_pending_ = false;
    MoveHoldingRegister();
  }

  // The line is called without the interrupt flag, so the program's port accesses never wait
  // for a system call of the line's: what to hand it is taken under the flag first, and what
  // came of it put in under the flag after. Only this side moves the line ends of the wires
  // (the head of to_line_, the tail of from_line_), and the port side touches no byte inside
  // the runs taken here: it adds bytes after the waiting ones and takes them before the room.
  Pumped Pump(Intake intake) {
    ModemControl control;
    Framing framing;
    bool new_control = false, new_framing = false;
    std::span<const std::uint8_t> waiting[2];
    std::span<std::uint8_t> room[2];
    {
      InterruptsOff off;
      control = CurrentControl();
      framing = CurrentFraming();
      new_control = control != control_sent_;
      // While DLAB is set the program is half way through the latch: a rate and framing it
      // never asked for, so the line hears of the registers only once DLAB is off.
      new_framing = framing != framing_sent_ && !(lcr_ & kLcrDlab);
      control_sent_ = control;
      if (new_framing) framing_sent_ = framing;
      to_line_.WaitingRuns(waiting);
      from_line_.RoomRuns(room);
    }
    if (new_control) line_->SetModemControl(control);
    if (new_framing) line_->SetFraming(framing);
    std::size_t taken = 0;
    for (const auto run : waiting) {
      if (run.empty()) break;
      const std::size_t n = line_->Send(run);
      taken += n;
      if (n < run.size()) break;
    }
    // A line that gave less than it was offered had no more then; its descriptor, or its own
    // wake-up, says when it has, so asking again in the same pass would only cost a read.
    std::size_t got = 0;
    std::uint8_t errors = 0;
    if (intake == Intake::kAll || (intake == Intake::kMore && more_to_read_)) {
      bool filled = true;  // a full wire offers no room, and the line may have more
      for (const auto run : room) {
        if (run.empty()) break;
        const std::size_t n = line_->Receive(run);
        got += n;
        if (n < run.size()) {
          filled = false;
          break;
        }
      }
      more_to_read_ = filled;
      errors = ErrorBits(line_->TakeLineErrors());
    }
    const ModemStatus status = line_->Status();

    InterruptsOff off;
    Pumped pumped;
    pumped.to_line = Transmitted(taken);
    pumped.from_line = Received(got, errors);
    const std::uint8_t msr_before = msr_;
    line_status_ = status;
    UpdateModemStatus();
    pumped.from_line |= msr_ != msr_before;
    UpdateInterrupt();
    return pumped;
  }

  // The line took `taken` of the waiting bytes.
  bool Transmitted(std::size_t taken) {
    to_line_.Drop(taken);
    bool moved = taken > 0;
    // CTS low only while the line takes nothing: once it takes bytes again the program may go
    // on filling the wire, so the program's ring drains at the line's pace, however slow.
    line_blocked_ = !to_line_.Empty() && !moved;
    const bool held = !(lsr_ & kLsrThre);
    MoveHoldingRegister();
    moved |= held && (lsr_ & kLsrThre);
    if ((lsr_ & kLsrThre) && to_line_.Empty()) lsr_ |= kLsrTemt;
    return moved;
  }

  // The line gave `got` bytes into the room, and these line errors. True when the UART shows
  // something new to the program.
  bool Received(std::size_t got, std::uint8_t errors) {
    from_line_.Add(got);
    bool moved = got > 0;
    if (errors) {
      lsr_ |= errors;
      moved = true;
    }
    LoadReceiver();
    return moved;
  }
};

std::array<Uart, kMaxUarts> uarts;
int uart_count = 0;

}  // namespace

bool AttachLine(std::uint16_t base, int irq, Line* line) {
  if (uart_count == kMaxUarts || line == nullptr) return false;
  for (int i = 0; i < kRegisterCount; ++i)
    if (In(static_cast<std::uint16_t>(base + i)) != kFloatingBus) return false;
  Uart& u = uarts[uart_count];
  {
    InterruptsOff off;
    // A chip as it comes out of reset, then what this one is wired to and finds on its line.
    u = Uart{};
    u.base_ = base;
    u.irq_ = irq;
    u.source_ = 1u << (uart_count + 1);
    u.line_ = line;
    u.holds_back_ = line->CanHoldBack();
    u.line_status_ = line->Status();
    u.control_sent_ = line->ControlAsFound();
    u.mcr_ = static_cast<std::uint8_t>((u.control_sent_.dtr ? kMcrDtr : 0) |
                                       (u.control_sent_.rts ? kMcrRts : 0));
    const Framing found = line->FramingAsFound();
    u.dll_ = static_cast<std::uint8_t>(found.divisor & 0xFF);
    u.dlm_ = static_cast<std::uint8_t>(found.divisor >> 8);
    u.lcr_ = found.lcr & ~kLcrDlab;
    u.msr_ = u.StatusBits();
  }
  ++uart_count;
  for (int i = 0; i < uart_count; ++i) {
    uarts[i].shares_irq_ = false;
    for (int j = 0; j < uart_count; ++j)
      if (j != i && uarts[j].irq_ == uarts[i].irq_) uarts[i].shares_irq_ = true;
  }
  MapPorts(base, kRegisterCount, &u);
  return true;
}

bool AttachComLine(int com, Line* line) {
  if (com < 1 || com > 4) return false;
  constexpr int kComIrqs[4] = {4, 3, 4, 3};
  if (!AttachLine(kComBases[com - 1], kComIrqs[com - 1], line)) return false;
  PokeWord(kBiosSegment, static_cast<std::uint16_t>(kBdaComBase + 2 * (com - 1)),
           kComBases[com - 1]);
  return true;
}

void DetachLines() {
  for (int i = 0; i < uart_count; ++i) {
    Uart& u = uarts[i];
    UnmapPorts(u.base_, kRegisterCount);
    InterruptsOff off;
    u.stale_ = false;
    SetIrqLevel(u.irq_, u.source_, false);
    u.line_ = nullptr;
  }
  uart_count = 0;
  for (int i = 0; i < 4; ++i)
    PokeWord(kBiosSegment, static_cast<std::uint16_t>(kBdaComBase + 2 * i), 0);
}

const char* UartRegisterName(std::uint16_t port, bool out) {
  for (int i = 0; i < uart_count; ++i) {
    const Uart& u = uarts[i];
    if (port < u.base_ || port >= u.base_ + kRegisterCount) continue;
    bool dlab = false;
    {
      InterruptsOff off;
      dlab = (u.lcr_ & kLcrDlab) != 0;
    }
    switch (port - u.base_) {
      case kRbr:
        return dlab ? "DLL" : out ? "THR" : "RBR";
      case kIer:
        return dlab ? "DLM" : "IER";
      case kIir:
        return out ? "FCR" : "IIR";
      case kLcr:
        return "LCR";
      case kMcr:
        return "MCR";
      case kLsr:
        return "LSR";
      case kMsr:
        return "MSR";
      default:
        return "SCR";
    }
  }
  return nullptr;
}

void SyncIrqLines() {
  if (!cpu_detail::irq_lines_stale) return;
  cpu_detail::irq_lines_stale = false;
  for (int i = 0; i < uart_count; ++i)
    if (uarts[i].stale_) uarts[i].DriveIrqLine();
}

Pumped PumpUarts(Intake intake) {
  Pumped pumped;
  for (int i = 0; i < uart_count; ++i) {
    const Pumped one = uarts[i].Pump(intake);
    pumped.to_line |= one.to_line;
    pumped.from_line |= one.from_line;
  }
  return pumped;
}

void FlushLines() {
  for (int i = 0; i < uart_count; ++i) uarts[i].line_->Flush();
}

bool OutputWaiting() {
  for (int i = 0; i < uart_count; ++i) {
    Uart& u = uarts[i];
    InterruptsOff off;
    if (!u.to_line_.Empty() || u.line_->OutputPending()) return true;
  }
  return false;
}

bool LinesRefused() {
  for (int i = 0; i < uart_count; ++i) {
    InterruptsOff off;
    if (!uarts[i].to_line_.Empty()) return true;
  }
  return false;
}

std::uint32_t ReceiverReads() {
  std::uint32_t reads = 0;
  InterruptsOff off;
  for (int i = 0; i < uart_count; ++i) reads += uarts[i].rbr_reads_;
  return reads;
}

bool ServiceAwaited() {
  for (int i = 0; i < uart_count; ++i) {
    InterruptsOff off;
    if (!(uarts[i].iir_ & kIirNoInterrupt)) return true;
  }
  return false;
}

void CollectWaits(std::vector<WaitDescriptor>& waits, std::optional<MonoTime>& deadline) {
  for (int i = 0; i < uart_count; ++i) {
    Uart& u = uarts[i];
    InterruptsOff off;
    Line& line = *u.line_;
    const int in = line.InputDescriptor();
    const int out = line.OutputDescriptor();
    // A full wire takes nothing more from the line, so its descriptor would only spin us.
    const bool want_read = in >= 0 && !u.from_line_.Full();
    const bool want_write = out >= 0 && (line.WantsWritable() || u.line_blocked_);
    if (in >= 0 && in == out) {
      if (want_read || want_write) waits.push_back({in, want_read, want_write});
    } else {
      if (want_read) waits.push_back({in, true, false});
      if (want_write) waits.push_back({out, false, true});
    }
    if (const auto at = line.Deadline(); at && (!deadline || *at < *deadline)) deadline = at;
  }
}

}  // namespace machine
