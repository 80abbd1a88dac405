#pragma once

#include <string>
#include <vector>

#include "platform/host/base/settings.h"

namespace host {

// Builds the line each TQ_COMn names and attaches it to the UART at that COM port. A line
// that cannot be set up leaves its port without a UART (ComOpen then answers -9) and gives a
// message naming the setting: "TQ_COM1=tcp:127.0.0.1:9 : connection refused". Returns those
// messages, one for each port that failed. It also makes the machine thread sleep on the lines'
// descriptors. Call after machine::PowerOn, before the machine thread starts.
std::vector<std::string> AttachLines(const HostSettings& settings);

// Whether a TQ_COMn names a line for COM port `com` (1-4), whether or not it could be set up.
bool ComLineSet(int com);

// Attaches a descriptor the board left open in the door as COM port `com`'s line, built from
// the line setting "fd:N" with the options of TQ_DOOR32 after it. `serial`: the descriptor
// must be a terminal, else a stream socket, speaking telnet when `telnet` says so and
// TQ_DOOR32 holds no "raw" (the board decodes telnet itself). False with `error` empty when
// the descriptor is not open (there is nothing to attach); false with `error` saying why when
// it is open but cannot be the line. Any time after AttachLines: the machine thread, when
// running, is stopped for the moment it takes.
bool AttachInheritedLine(int com, int descriptor, bool serial, bool telnet, std::string& error);

// Called with a descriptor the board handed over once it is known to be fit for the line and
// before the line touches it, so that another part of the host that holds the same terminal
// lets it go (the console, which must never read a caller's keys). The kit's entry sets it;
// until then nothing is called.
void SetHandOverHook(void (*let_go)(int descriptor));

// Takes the callers that have connected to the listen: lines; true once every one has its
// caller (at once when there is none).
bool CallersArrived();
// The descriptors of the listen: lines still without a caller, to sleep on until one comes.
std::vector<int> CallerWaitDescriptors();

// Where the listen: lines wait, for the sysop: "Waiting for a caller on 127.0.0.1:2323 (COM1)".
std::vector<std::string> CallerWaitNotices();

// Why COM port `com` (1-4) has no line: the set-up message when its line failed, else the line
// to show after "Error -9 opening comm port" when no setting names one. Empty when a line is
// attached.
std::string LineProblem(int com);

// Whether the line attached to COM port `com` (1-4) is a serial device (a tty), whose rate is
// the modem's, rather than a socket or stdio. False when no line is attached.
bool ComLineIsSerialDevice(int com);

// The line naming the setting to give for a COM port with no line behind it.
std::string NoLineMessage(int com);

// The host was told to hang up (a signal): every line drops its carrier as when its caller hangs
// up, once it has given what its caller sent before (what the line had brought into the program,
// or its descriptor holds, by now), and takes and drops output from now on. The program thread,
// any time after AttachLines; the machine thread, when running, is stopped for the moment it
// takes.
void HangUpLines();

// Stops the machine thread, takes the lines off the UARTs and closes them, giving inherited
// descriptors and terminals back as they were found. Harmless when nothing is attached.
void CloseLines();

}  // namespace host
