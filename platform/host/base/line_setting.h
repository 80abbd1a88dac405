#pragma once

#include <string>
#include <string_view>

namespace host {

// What one TQ_COMn value asks for, before anything is opened.
enum class LineKind {
  kDevice,      // a tty device path: a serial port or a pty
  kStdio,       // the caller on standard input and output
  kDescriptor,  // fd:N, an inherited socket
  kConnect,     // tcp:HOST:PORT, connect out
  kListen,      // listen:HOST:PORT, wait for one caller
  kUnix,        // unix:PATH, connect to a Unix stream socket
};

// Every kind of line, as a value names it and the messages that list the kinds write it.
struct LineKindName {
  LineKind kind;
  std::string_view form;  // "tcp:HOST:PORT"; a device is any path, so its form is the message's
  bool socket;            // a socket line, which may speak telnet
};
inline constexpr LineKindName kLineKinds[] = {
    {LineKind::kDevice, "", false},
    {LineKind::kStdio, "stdio", false},
    {LineKind::kDescriptor, "fd:N", true},
    {LineKind::kConnect, "tcp:HOST:PORT", true},
    {LineKind::kListen, "listen:HOST:PORT", true},
    {LineKind::kUnix, "unix:PATH", true},
};

// The kinds for a message, in the table's order, the last after "or": every kind with the
// device written as `device` ("a device path, stdio, fd:N, ... or unix:PATH"), or the socket
// kinds alone ("fd:N, tcp:HOST:PORT, listen:HOST:PORT or unix:PATH").
std::string LineKindList(std::string_view device);
std::string SocketLineKindList();
// Whether a line of this kind is a socket, which may speak telnet.
bool IsSocketLine(LineKind kind);

struct LineSetting {
  LineKind kind = LineKind::kStdio;
  std::string path;     // kDevice, kUnix
  int descriptor = -1;  // kDescriptor
  std::string host;     // kConnect, kListen
  std::string port;     // kConnect, kListen: a number or a service name
  bool telnet = false;  // ",telnet": the telnet protocol over a socket line
  bool paced = false;   // ",paced": output at the programmed rate
  bool utf8 = false;    // ",utf8": the caller's terminal speaks UTF-8, not code page 437
  // ",utf8in": the caller's keys may come as UTF-8 while the output stays code page 437 (a
  // board converts the door's output for each caller itself).
  bool utf8_input = false;
};

// Reads a TQ_COMn value. On failure returns false with `error` saying what is wrong with it
// (without the variable's name; the caller puts that in front).
bool ParseLineSetting(std::string_view value, LineSetting& setting, std::string& error);

// The text a message about COM port `com` begins with: "TQ_COM1=tcp:127.0.0.1:9".
std::string SettingText(int com, std::string_view value);

}  // namespace host
