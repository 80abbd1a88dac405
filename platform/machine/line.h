#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/machine/uart_registers.h"

namespace machine {

using MonoTime = std::chrono::steady_clock::time_point;

// The modem lines a caller's side drives.
struct ModemStatus {
  bool dcd = false;  // carrier detect
  bool cts = false;  // clear to send
  bool dsr = false;  // data set ready
  bool ri = false;   // ring indicator
  friend bool operator==(ModemStatus, ModemStatus) = default;
};

// The lines the UART drives towards the caller (MCR bits 0 and 1).
struct ModemControl {
  bool dtr = false;
  bool rts = false;
  friend bool operator==(ModemControl, ModemControl) = default;
};

// What the program set up in the divisor latch and LCR (without DLAB).
struct Framing {
  std::uint16_t divisor = 0;  // 0: never programmed
  std::uint8_t lcr = 0;
  friend bool operator==(Framing, Framing) = default;

  unsigned BitsPerSecond() const { return divisor ? uart::kBaseRate / divisor : 0; }
  int DataBits() const { return 5 + (lcr & uart::kLcrWordLengthMask); }
  int StopBits() const { return (lcr & uart::kLcrTwoStopBits) ? 2 : 1; }
  bool ParityOn() const { return (lcr & uart::kLcrParityEnable) != 0; }
  bool EvenParity() const { return (lcr & uart::kLcrEvenParity) != 0; }
  bool StickParity() const { return (lcr & uart::kLcrStickParity) != 0; }
};

// What went wrong on the line in what the caller sent since it was last asked: each is an event
// the UART shows as its own line status bit.
struct LineErrors {
  bool break_signal = false;  // the line held at space longer than a character (a telnet BREAK)
  bool framing = false;       // a character without its stop bit
  bool parity = false;        // a character whose parity bit was wrong
  bool overrun = false;       // a character came before the one before it was taken
  friend bool operator==(LineErrors, LineErrors) = default;
  friend LineErrors operator|(LineErrors a, LineErrors b) {
    return {a.break_signal || b.break_signal, a.framing || b.framing, a.parity || b.parity,
            a.overrun || b.overrun};
  }
};

// The far side of one UART: a tty, a socket, stdio, a test script. Only the machine thread
// calls it (or the test's own thread when the machine is stepped by hand), so a line needs no
// locking of its own unless it runs threads of its own.
class Line {
 public:
  virtual ~Line() = default;

  // Bytes from the caller, at most into.size(); 0 when nothing is there now.
  virtual std::size_t Receive(std::span<std::uint8_t> into) = 0;
  // Bytes for the caller; returns how many were taken. Taking fewer is backpressure: the UART
  // then shows CTS low until a later Send takes bytes again.
  virtual std::size_t Send(std::span<const std::uint8_t> bytes) = 0;
  // Called before the machine thread sleeps: push out anything Send buffered.
  virtual void Flush() {}
  // Bytes Send took that have not left yet (the line's own buffer).
  virtual bool OutputPending() const { return false; }
  // Line errors seen since the last call.
  virtual LineErrors TakeLineErrors() { return {}; }

  // Whether bytes the UART does not take yet can stay with the caller (a socket, a pipe, a pty,
  // a device with flow control): the UART then takes none while the program holds DTR up and
  // RTS low. A line that cannot wait gets them in regardless, and the program's ring decides
  // what is lost.
  virtual bool CanHoldBack() const { return false; }

  // The caller's modem lines as they are now.
  virtual ModemStatus Status() = 0;
  // DTR and RTS as the line was found, as the board's driver left them: the UART's MCR starts
  // from them, so putting MCR back at the end hands the line over unchanged.
  virtual ModemControl ControlAsFound() { return {}; }
  // The rate and framing the line had when it was found, as a divisor and LCR: the UART's
  // latch and LCR start from them, so the registers a driver saves and puts back at the end are
  // the line's own. {}: nothing to go by (the registers start at zero).
  virtual Framing FramingAsFound() { return {}; }
  // The program changed DTR/RTS, or the divisor latch and LCR (told once the program has
  // finished with the latch, DLAB off). Called once per change.
  virtual void SetModemControl(ModemControl) {}
  virtual void SetFraming(Framing) {}

  // What the machine thread sleeps on (see machine_thread.h): a descriptor that turns readable
  // when bytes or a hang-up arrive, and one to watch for room while WantsWritable says so.
  // -1: none; such a line calls machine::WakeMachine() itself when something changes. After a
  // hang-up a line should stop naming its input descriptor: a closed one is always readable.
  virtual int InputDescriptor() const { return -1; }
  virtual int OutputDescriptor() const { return -1; }
  virtual bool WantsWritable() const { return false; }
  // A time at which the line wants to be served again although no descriptor fires (pacing).
  virtual std::optional<MonoTime> Deadline() const { return std::nullopt; }
};

}  // namespace machine
