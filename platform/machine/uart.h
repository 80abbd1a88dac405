#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine/line.h"

namespace machine {

struct WaitDescriptor;

// At most this many UARTs exist at once.
inline constexpr int kMaxUarts = 8;

// Puts an 8250 at `base` (eight ports) wired to `irq`, with `line` as its far side. Without
// this the ports float (read FFh): there is no UART there. The line must outlive the UART
// (until the next PowerOn or DetachLines). Call only while the machine thread is stopped.
// Returns false when the ports are taken or kMaxUarts are in use.
bool AttachLine(std::uint16_t base, int irq, Line* line);

// COM1-COM4 (1-4): the standard base and IRQ (3F8h/4, 2F8h/3, 3E8h/4, 2E8h/3), and the BIOS
// data area's word for that port, as the BIOS fills it in for a UART it finds.
bool AttachComLine(int com, Line* line);

// Removes every UART and clears the BIOS data area's COM words; PowerOn calls it.
void DetachLines();

// The name of the register an access to `port` reaches as the UART there stands now ("THR" for
// a write to its base, "DLL" while DLAB is set, ...), for the port trace. nullptr when no UART
// claims the port. Takes the interrupt flag: call it outside the device.
const char* UartRegisterName(std::uint16_t port, bool out);

// A UART notes changes of its interrupt output and drives its IRQ line later, when the PICs
// are next accessed or interrupts are enabled again: a service that sends a byte per THRE and
// acknowledges each one leaves the PIC as if it had followed every step. Two UARTs sharing a
// line drive it at once, since their order matters there. Call with the interrupt flag held.
void SyncIrqLines();

// The machine thread's side of the UARTs.
// What a pump moved: the program's bytes to a line, and what came from a line (bytes, line
// errors, a change of the modem status).
struct Pumped {
  bool to_line = false;
  bool from_line = false;
};
// Which lines a pump reads: every line; only those whose last read filled the room it was
// given (the others had no more then, and say so by their descriptor when they have); none
// (the program's own pass moves only its output: reading the lines is the machine thread's).
enum class Intake { kAll, kMore, kNone };
// Moves bytes and modem status between each UART and its line.
Pumped PumpUarts(Intake intake);
// Lets each line push out what it buffered.
void FlushLines();
// Whether bytes the program wrote are still on their way to a line (in a UART's wire or in
// the line's own buffer).
bool OutputWaiting();
// Whether a line took fewer bytes than its UART had for it: it must be watched for room.
bool LinesRefused();
// How many bytes the program has read from the UARTs' receive registers, all together: a pass
// that changed it put bytes into the program's rings.
std::uint32_t ReceiverReads();
// Whether a UART holds an interrupt condition nobody has served (a byte waiting, a modem
// status change, the transmitter empty): its IRQ may be one the program does not listen on,
// and then only the tick service's watchdog will come for it.
bool ServiceAwaited();
// What the machine thread must wait on, and the earliest time a line asked to be served.
void CollectWaits(std::vector<WaitDescriptor>& waits, std::optional<MonoTime>& deadline);

}  // namespace machine
