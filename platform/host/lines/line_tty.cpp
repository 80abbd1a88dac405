#include "platform/host/lines/line_tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/host/lines/line_socket.h"
#include "platform/machine/uart_registers.h"

namespace host {

namespace {

struct SpeedEntry {
  unsigned rate;
  speed_t speed;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

// The word lengths as termios and the LCR give them.
constexpr struct {
  tcflag_t size;
  std::uint8_t lcr;
} kWordLengths[] = {{CS5, uart::kLcr5DataBits},
                    {CS6, uart::kLcr6DataBits},
                    {CS7, uart::kLcr7DataBits},
                    {CS8, uart::kLcr8DataBits}};

// Modem lines a serial port changes without making its descriptor readable are looked at this
// often while the machine sleeps; a carrier drop hangs the device up and wakes it at once.
constexpr auto kModemLinePoll = std::chrono::seconds(1);

}  // namespace

speed_t NearestSpeed(unsigned bits_per_second) {
  const SpeedEntry* best = &kSpeeds[0];
  for (const SpeedEntry& e : kSpeeds) {
    const long d = std::labs(static_cast<long>(e.rate) - static_cast<long>(bits_per_second));
    const long bd = std::labs(static_cast<long>(best->rate) - static_cast<long>(bits_per_second));
    if (d < bd) best = &e;
  }
  return best->speed;
}

TtyLine::TtyLine(int descriptor, const termios& found, bool owned, int saved_flags)
    : descriptor_(descriptor), found_(found), owned_(owned), saved_flags_(saved_flags) {
  int bits = 0;
  modem_lines_ = ioctl(descriptor, TIOCMGET, &bits) == 0;
  SetDescriptors(descriptor, descriptor, false);
}

TtyLine::~TtyLine() {
  tcsetattr(descriptor_, TCSANOW, &found_);
  if (owned_)
    close(descriptor_);
  else
    fcntl(descriptor_, F_SETFL, saved_flags_);
}

machine::ModemStatus TtyLine::Status() {
  const machine::ModemStatus stream = StreamLine::Status();
  if (!modem_lines_ || HungUp()) return stream;
  int bits = 0;
  if (ioctl(descriptor_, TIOCMGET, &bits) != 0) return stream;
  const machine::ModemStatus status{.dcd = (bits & TIOCM_CAR) != 0,
                                    .cts = (bits & TIOCM_CTS) != 0,
                                    .dsr = (bits & TIOCM_DSR) != 0,
                                    .ri = (bits & TIOCM_RNG) != 0};
  if (status.dcd && !carrier_watched_) {
    // From now on the device hangs up when the carrier drops, which the machine thread sees on
    // the descriptor straight away.
    termios modes{};
    if (tcgetattr(descriptor_, &modes) == 0) {
      modes.c_cflag &= ~CLOCAL;
      tcsetattr(descriptor_, TCSANOW, &modes);
    }
    carrier_watched_ = true;
  }
  return status;
}

bool TtyLine::CanHoldBack() const {
  // The door drives RTS itself (CRTSCTS is off while it has the device); a board that used
  // hardware flow control on the line has a modem that waits for it.
  return !modem_lines_ || (found_.c_cflag & CRTSCTS);
}

machine::Framing TtyLine::FramingAsFound() { return FramingOf(found_); }

void TtyLine::SetModemControl(machine::ModemControl control) {
  // A pty has no modem lines to drive; the calls fail there, harmlessly.
  const int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  ioctl(descriptor_, control.dtr ? TIOCMBIS : TIOCMBIC, &dtr);
  ioctl(descriptor_, control.rts ? TIOCMBIS : TIOCMBIC, &rts);
}

machine::ModemControl TtyLine::ControlAsFound() {
  int bits = 0;
  if (!modem_lines_ || ioctl(descriptor_, TIOCMGET, &bits) != 0) return {};
  return {.dtr = (bits & TIOCM_DTR) != 0, .rts = (bits & TIOCM_RTS) != 0};
}

machine::Framing FramingOf(const termios& modes) {
  machine::Framing framing;
  const speed_t speed = cfgetospeed(&modes);
  for (const SpeedEntry& e : kSpeeds)
    if (e.speed == speed) framing.divisor = static_cast<std::uint16_t>(uart::kBaseRate / e.rate);
  std::uint8_t lcr = uart::kLcr5DataBits;
  for (const auto& length : kWordLengths)
    if ((modes.c_cflag & CSIZE) == length.size) lcr = length.lcr;
  if (modes.c_cflag & CSTOPB) lcr |= uart::kLcrTwoStopBits;
  if (modes.c_cflag & PARENB) {
    lcr |= uart::kLcrParityEnable;
    if (!(modes.c_cflag & PARODD)) lcr |= uart::kLcrEvenParity;
    if (modes.c_cflag & CMSPAR) lcr |= uart::kLcrStickParity;
  }
  framing.lcr = lcr;
  return framing;
}

void ApplyFraming(machine::Framing framing, termios& modes) {
  if (framing.divisor != 0) cfsetspeed(&modes, NearestSpeed(framing.BitsPerSecond()));
  modes.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  for (const auto& length : kWordLengths)
    if ((framing.lcr & uart::kLcrWordLengthMask) == length.lcr) modes.c_cflag |= length.size;
  if (framing.StopBits() == 2) modes.c_cflag |= CSTOPB;
  if (framing.ParityOn()) {
    modes.c_cflag |= PARENB;
    // Stick parity: odd's bit gives mark (always 1), even's gives space, as on the 8250.
    if (!framing.EvenParity()) modes.c_cflag |= PARODD;
    if (framing.StickParity()) modes.c_cflag |= CMSPAR;
  }
}

void TtyLine::SetFraming(machine::Framing framing) {
  termios modes{};
  if (tcgetattr(descriptor_, &modes) != 0) return;
  ApplyFraming(framing, modes);
  tcsetattr(descriptor_, TCSANOW, &modes);
}

std::optional<machine::MonoTime> TtyLine::Deadline() const {
  if (!modem_lines_ || HungUp()) return std::nullopt;
  return std::chrono::steady_clock::now() + kModemLinePoll;
}

namespace {

// Raw modes for a device the door talks through; false with the reason when it is no terminal
// or will not take them.
bool MakeRaw(int fd, termios& found, std::string& error) {
  if (tcgetattr(fd, &found) != 0) {
    error = "not a terminal device";
    return false;
  }
  termios raw = found;
  cfmakeraw(&raw);
  // CLOCAL: the port works before and without a carrier; Status watches it instead. No HUPCL
  // while the door has the device: closing it must not hang up the board's call.
  raw.c_cflag |= CLOCAL | CREAD;
  raw.c_cflag &= ~(HUPCL | CRTSCTS);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    error = ErrorText(errno);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<TtyLine> OpenTtyLine(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = ErrorText(errno);
    return nullptr;
  }
  termios found{};
  if (!MakeRaw(fd, found, error)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<TtyLine>(fd, found);
}

std::unique_ptr<TtyLine> AdoptTtyLine(int descriptor, std::string& error) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) {
    error = "descriptor " + std::to_string(descriptor) + " is not open";
    return nullptr;
  }
  if (!isatty(descriptor)) {
    error = "descriptor " + std::to_string(descriptor) + " is not a terminal";
    return nullptr;
  }
  termios found{};
  if (!MakeRaw(descriptor, found, error)) return nullptr;
  fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  return std::make_unique<TtyLine>(descriptor, found, false, flags);
}

}  // namespace host
