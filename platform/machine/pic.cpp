#include "platform/machine/pic.h"

#include <bit>

#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart.h"

namespace machine {

namespace {

// One 8259: its three registers, the vector base from ICW2 and the wires into it.
struct Pic {
  std::uint8_t irr_ = 0;  // requests raised and not yet acknowledged
  std::uint8_t isr_ = 0;  // requests in service until their end of interrupt
  std::uint8_t imr_ = 0xFF;
  std::uint8_t vector_base_ = 0;
  std::uint8_t init_step_ = 0;  // 0: operating; 2-4: the ICW expected next on the data port
  bool needs_icw4_ = false;
  bool read_isr_ = false;
  std::uint32_t sources_[8] = {};  // per input: the devices holding it up

  bool InputUp(int line) const { return sources_[line] != 0; }

  // Lowest-numbered unmasked request that no request of equal or higher priority in service
  // blocks; -1 if none. `extra` adds requests from outside (the cascade).
  int Highest(std::uint8_t extra = 0) const {
    const unsigned requests = (irr_ | extra) & ~imr_ & 0xFFu;
    // The first line, in priority order, that is in service or requesting decides.
    const unsigned either = requests | isr_;
    if (either == 0) return -1;
    const int line = std::countr_zero(either);
    return (isr_ >> line) & 1 ? -1 : line;
  }

  void EndOfInterrupt(std::uint8_t command) {
    if ((command & kPicSpecificEoi) == kPicSpecificEoi) {
      isr_ &= static_cast<std::uint8_t>(~(1u << (command & 7)));
      return;
    }
    for (int line = 0; line < 8; ++line) {
      if (isr_ & (1u << line)) {
        isr_ &= static_cast<std::uint8_t>(~(1u << line));
        return;
      }
    }
  }

  void WriteCommand(std::uint8_t value) {
    if (value & kPicIcw1) {
      irr_ = isr_ = imr_ = 0;
      read_isr_ = false;
      needs_icw4_ = (value & kPicIcw1NeedsIcw4) != 0;
      init_step_ = 2;
    } else if (value & kPicOcw3) {
      if ((value & kPicReadIrr) == kPicReadIrr) read_isr_ = (value & 1) != 0;
    } else if (value & kPicEoi) {
      EndOfInterrupt(value);
    }
  }

  void WriteData(std::uint8_t value) {
    switch (init_step_) {
      case 2:
        vector_base_ = value & 0xF8;
        init_step_ = 3;
        return;
      case 3:
        init_step_ = needs_icw4_ ? 4 : 0;
        return;
      case 4:
        init_step_ = 0;
        return;
      default:
        imr_ = value;
    }
  }
};

// Like every device, guarded by the interrupt flag: each access holds it (a nested CLI costs
// nothing inside an interrupt service), so the controllers need no lock of their own.
struct Pics : IoDevice {
  Pic master_;
  Pic slave_;

  bool SlaveRequesting() const { return slave_.Highest() >= 0; }
  std::uint8_t CascadeRequest() const { return SlaveRequesting() ? 1u << kCascadeIrq : 0; }
  bool Ready() const { return master_.Highest(CascadeRequest()) >= 0; }

  std::uint8_t In(std::uint16_t port) override {
    InterruptsOff off;
    SyncIrqLines();
    Pic& pic = (port & 0x80) ? slave_ : master_;
    if (port & 1) return pic.imr_;
    return pic.read_isr_ ? pic.isr_ : pic.irr_;
  }

  void Out(std::uint16_t port, std::uint8_t value) override {
    bool ready;
    {
      InterruptsOff off;
      SyncIrqLines();
      Pic& pic = (port & 0x80) ? slave_ : master_;
      if (port & 1)
        pic.WriteData(value);
      else
        pic.WriteCommand(value);
      ready = Ready();
    }
    // An unmask or an end of interrupt can free a waiting request.
    if (ready) WakeMachine();
  }
};

Pics pics;

void Program(Pic& pic, std::uint8_t base, std::uint8_t mask) {
  pic = Pic{};
  pic.vector_base_ = base;
  pic.imr_ = mask;
}

}  // namespace

void InstallPics() {
  {
    InterruptsOff off;
    Program(pics.master_, kMasterVectorBase, 0xF8);
    Program(pics.slave_, kSlaveVectorBase, 0xFF);
  }
  MapPorts(kPicMasterCommand, 2, &pics);
  MapPorts(kPicSlaveCommand, 2, &pics);
}

void SetIrqLevel(int irq, std::uint32_t source, bool up) {
  if (irq < 0 || irq > 15) return;
  bool ready;
  {
    InterruptsOff off;
    SyncIrqLines();  // the lines' changes reach the PIC in the order they were made
    Pic& pic = irq < 8 ? pics.master_ : pics.slave_;
    const int line = irq & 7;
    const bool was_up = pic.InputUp(line);
    if (up)
      pic.sources_[line] |= source;
    else
      pic.sources_[line] &= ~source;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << line);
    const bool raised = !was_up && pic.InputUp(line);
    if (raised) pic.irr_ |= bit;
    if (!pic.InputUp(line)) pic.irr_ &= static_cast<std::uint8_t>(~bit);
    // Only a new request can make one deliverable that was not: a UART's line goes down and
    // up again for every byte it sends, and most of those changes need no look.
    ready = raised && pics.Ready();
  }
  if (ready) WakeMachine();
}

std::optional<std::uint8_t> AcknowledgeInterrupt() {
  InterruptsOff off;
  SyncIrqLines();
  Pic& master = pics.master_;
  Pic& slave = pics.slave_;
  const int line = master.Highest(pics.CascadeRequest());
  if (line < 0) return std::nullopt;
  master.isr_ |= static_cast<std::uint8_t>(1u << line);
  master.irr_ &= static_cast<std::uint8_t>(~(1u << line));
  if (line == kCascadeIrq && pics.SlaveRequesting()) {
    const int slave_line = slave.Highest();
    slave.isr_ |= static_cast<std::uint8_t>(1u << slave_line);
    slave.irr_ &= static_cast<std::uint8_t>(~(1u << slave_line));
    return static_cast<std::uint8_t>(slave.vector_base_ + slave_line);
  }
  return static_cast<std::uint8_t>(master.vector_base_ + line);
}

}  // namespace machine
