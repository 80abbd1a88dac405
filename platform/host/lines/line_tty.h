#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/host/lines/line_stream.h"

namespace host {

// A terminal device: a serial port or a pty. The programmed divisor and line control become
// the device's speed and framing, DTR and RTS follow the MCR, and the modem lines come from
// the device. A pty has no modem lines: there DCD and DSR hold until the far side hangs up,
// and CTS shows whether the pty takes more.
class TtyLine : public StreamLine {
 public:
  // owned: the door opened the device and closes it at the end. An inherited descriptor is
  // left open, with its file flags (saved_flags) and modes as they were found.
  TtyLine(int descriptor, const termios& found, bool owned = true, int saved_flags = 0);
  ~TtyLine() override;
  TtyLine(const TtyLine&) = delete;
  TtyLine& operator=(const TtyLine&) = delete;

  machine::ModemStatus Status() override;
  // A pty always can; a serial port when the device does RTS/CTS flow control.
  bool CanHoldBack() const override;
  void SetModemControl(machine::ModemControl control) override;
  machine::ModemControl ControlAsFound() override;
  machine::Framing FramingAsFound() override;
  void SetFraming(machine::Framing framing) override;
  std::optional<machine::MonoTime> Deadline() const override;

 private:
  int descriptor_;
  termios found_;
  bool owned_;
  int saved_flags_;
  bool modem_lines_;  // the device reports its modem lines (a pty does not)
  bool carrier_watched_ = false;
};

// Opens the device raw and non-blocking.
std::unique_ptr<TtyLine> OpenTtyLine(const std::string& path, std::string& error);

// The same for a terminal the board left open as descriptor N.
std::unique_ptr<TtyLine> AdoptTtyLine(int descriptor, std::string& error);

// The divisor's rate and the line control's word length, parity and stop bits, put into
// termios modes.
void ApplyFraming(machine::Framing framing, termios& modes);

// Termios modes as a divisor and line control: the rate (0 for one the UART cannot be set to),
// word length, parity and stop bits.
machine::Framing FramingOf(const termios& modes);

// The standard speed nearest to a rate, as a termios speed value.
speed_t NearestSpeed(unsigned bits_per_second);

}  // namespace host
