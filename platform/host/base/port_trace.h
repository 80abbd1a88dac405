#pragma once

#include <string>

namespace host {

// The port trace: every IN and OUT the program makes, one line each, written to a file the
// sysop names (TQ_TRACE). It is what to send when a serial line misbehaves.
//
//   # Port accesses from 12-23-2026 21:30:05: seconds since then, access, port, value, register
//      0.000012 outb 03FB 80 LCR
//      0.000019 inb  03FD 60 LSR
//      0.000030 inb  02FD FF
//
// The register is named for a UART's ports; a port no device claims reads FF.

// Starts the trace into `path`: a new file, or a regular file of this user's own with no other
// name, which the trace replaces and which is made readable by this user only whatever its mode
// was. A symbolic link, a pipe, a device or another user's file there is left as it was, and the
// open never waits. Returns the line for the sysop when the file cannot be had; the program then
// runs on without a trace. Call while the machine thread is stopped.
std::string OpenPortTrace(const std::string& path);

// Writes out what is buffered. Any thread; harmless without a trace.
void FlushPortTrace();

// Ends the trace and closes its file; harmless without one. Call while the machine thread is
// stopped.
void ClosePortTrace();

}  // namespace host
