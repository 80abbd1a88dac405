#include "kit/terminal/connection.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "kit/state/door_settings.h"
#include "kit/state/exit_state.h"
#include "kit/state/host_services.h"
#include "kit/state/supervision_hooks.h"
#include "kit/terminal/output.h"
#include "platform/dos/com_lines.h"
#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/machine/text_colours.h"
#include "support/serial/serial_driver.h"

namespace kit {

namespace {

// What a line that is not a serial device runs at when the drop file's rate is none the driver
// knows: a socket or stdio carries any rate, and pacing, if asked for, needs one.
constexpr std::int32_t kStandInRate = 38400;

// A transmit ring that has not moved for this long belongs to a line that has gone: output
// held by CTS for good (a caller who stopped reading, a modem that hung up without DCD).
constexpr long kTransmitStallSeconds = 60;

// The numeric value of a keyword's value the way the command line writes it: decimal, or
// hexadecimal after "&H"; reading stops at the first character that does not belong.
long NumericValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int base = 10;
  if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
    base = 16;
    i += 2;
  }
  bool negative = false;
  if (base == 10 && i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  long value = 0;
  for (; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    int digit = -1;
    if (std::isdigit(c)) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c)) {
      digit = std::toupper(c) - 'A' + 10;
    }
    if (digit < 0 || value > 0xFFFFFF) break;
    value = value * base + digit;
  }
  return negative ? -value : value;
}

int RateCode(long speed) {
  switch (speed) {
    case 38400:
      return -384;
    case 57600:
      return -576;
    case 115200:
      return -1152;
    default:
      return static_cast<int>(speed);
  }
}

// A failure to open the port ends the program; a second line may say what to do about it.
[[noreturn]] void PortFailure(const std::string& message, const std::string& remedy = "") {
  LocalNotice(message);
  if (!remedy.empty()) LocalNotice(remedy);
  dos::EndProgram(0);
}

int KeysWaiting() {
  int count = 0, status = 0;
  serial::ComRxCount(Caller.ComPort, count, status);
  return status == 0 ? count : 0;
}

void TestCarrier() {
  if (CallerGone()) Supervision.CarrierLost();
  Exit.CarrierLost = 0;
}

// One look at the caller's line: the carrier, then the keys waiting, each asked of the driver
// once and in that order, so a key sent before the carrier dropped is counted.
struct LineLook {
  bool carrier = false;
  int waiting = 0;
  bool CallerGone() const { return !carrier && waiting == 0; }
};

LineLook LookAtLine() { return {CarrierPresent() != 0, KeysWaiting()}; }

// A lost carrier with no key left ends the door; a waiting key is taken, and the look's carrier
// says whether it is one of the caller's last words. True when a key waited.
bool TakeKeyOnOneLook(std::string& key) {
  const LineLook look = LookAtLine();
  if (look.CallerGone()) Supervision.CarrierLost();
  if (look.waiting <= 0) return false;
  Exit.LastKeyAfterDrop = !look.carrier;
  std::string text;
  int status = 0;
  serial::ComReadString(Caller.ComPort, 1, text, status);
  if (!text.empty()) key = text.substr(0, 1);
  return true;
}

}  // namespace

void OpenCommPort(const std::string& irq_override, const std::string& address_override) {
  const int port = Caller.ComPort;
  int status = 0;
  const long irq = irq_override.size() > 4 ? NumericValue(irq_override.substr(4)) : 0;
  const long address = address_override.size() > 5 ? NumericValue(address_override.substr(5)) : 0;
  if (irq != 0 && address != 0) {
    serial::ComSetPortConfig(port, static_cast<int>(address), static_cast<int>(irq), status);
    if (status != 0) PortFailure("Not able to set new IRQ and Address");
  }
  if (Settings.LockedRate != 0) Caller.PortSpeed = Settings.LockedRate;

  const int parity = Caller.DataBits == 7 ? 2 : 0;
  const int data_bits = Caller.DataBits == 7 ? 7 : 8;
  serial::ComOpen(port, RateCode(Caller.PortSpeed), parity, 1, data_bits, status);
  if (status == serial::kBadRate && Host.LineIsSerialDevice && !Host.LineIsSerialDevice(port)) {
    LocalNotice("Unknown rate " + std::to_string(Caller.PortSpeed) +
                    " on a line that is no serial port: opened at 38400.",
                machine::kYellow);
    Caller.PortSpeed = kStandInRate;
    serial::ComOpen(port, RateCode(Caller.PortSpeed), parity, 1, data_bits, status);
  }
  int flow_status = 0;
  serial::ComCtsFlowOn(port, flow_status);
  if (status == 0) return;
  // No UART at the port's address: on this PC that means no line stands behind it.
  PortFailure("Error " + std::to_string(status) + " opening comm port",
              status == serial::kNoUart ? dos::ComLineProblem(port) : "");
}

int CarrierPresent() {
  if (LocalMode()) return 1;
  if (Exit.HungUp) return 0;
  int bits[8] = {};
  int status = 0;
  serial::ComModemBits(Caller.ComPort, bits, status);
  return bits[0] != 0 ? 1 : 0;
}

// Keys the caller sent before the line dropped are the caller's last words: the door takes
// them, and answers the last one taken (its echo, the line end after an Enter), before it acts
// on the lost carrier.
bool CallerGone() { return !LocalMode() && CarrierPresent() == 0 && KeysWaiting() == 0; }

void ReadRemoteKey(std::string& key) {
  if (LocalMode()) return;
  TakeKeyOnOneLook(key);
  Exit.CarrierLost = 0;
}

void RemoteKeysWaiting(int& count) {
  count = 0;
  if (LocalMode()) return;
  const LineLook look = LookAtLine();
  if (look.CallerGone()) Supervision.CarrierLost();
  count = look.waiting;
}

void ReadWaitingKey(std::string& key) {
  if (LocalMode()) return;
  if (TakeKeyOnOneLook(key)) Exit.CarrierLost = 0;
}

void SendToCaller(std::string_view text) {
  if (LocalMode()) return;
  if (CarrierPresent() == 0) {
    // Nobody hears it any more; only the answer to the caller's last words keeps the door on.
    if (KeysWaiting() == 0 && !Exit.LastKeyAfterDrop) Supervision.CarrierLost();
    return;
  }
  Exit.CarrierLost = 0;
  if (!WriteInRingPieces(text)) Supervision.CarrierLost();
}

RingWait WaitForTransmitRoom(std::size_t room, long stall_seconds) {
  int last_pending = -1;
  long last_progress = 0;
  for (;;) {
    int sent = 0, pending = 0, status = 0;
    serial::ComTxStatus(Caller.ComPort, sent, pending, status);
    if (status != 0 || room + static_cast<std::size_t>(pending) <= serial::kRingSize)
      return RingWait::kRoom;
    if (CarrierPresent() == 0) return RingWait::kCarrierGone;
    // Counted on the clock that runs on past midnight, like every deadline of the kit.
    const long now = SecondsSinceStartDay();
    if (pending != last_pending) {
      last_pending = pending;
      last_progress = now;
    } else if (now - last_progress >= stall_seconds) {
      return RingWait::kStalled;
    }
    dos::Idle();
  }
}

bool WaitForRoom(std::size_t length) {
  const RingWait end = WaitForTransmitRoom(length, kTransmitStallSeconds);
  if (end == RingWait::kStalled) Supervision.CarrierLost();
  return end == RingWait::kRoom;
}

void PauseSeconds(int seconds) {
  // Counted on the clock that runs on past midnight, so a pause is as long near midnight as at
  // any other time.
  const long target = SecondsSinceStartDay() + seconds;
  while (SecondsSinceStartDay() < target) {
    TestCarrier();
    dos::Idle();
  }
}

}  // namespace kit
