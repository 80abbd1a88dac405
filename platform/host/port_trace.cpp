#include "platform/host/port_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/machine/io_bus.h"
#include "platform/machine/uart.h"

namespace host {

namespace {

// The machine thread and the program both make accesses: the file and the start time are
// only touched under the lock.
std::mutex trace_mutex;
std::FILE* trace_file = nullptr;
std::chrono::steady_clock::time_point trace_start;

void TraceAccess(std::uint16_t port, bool out, std::uint8_t value) {
  // Asked before taking the lock: the name takes the interrupt flag, and a thread that holds
  // the flag may be waiting for the lock.
  const char* name = machine::UartRegisterName(port, out);
  std::lock_guard lock(trace_mutex);
  if (!trace_file) return;
  const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - trace_start)
                               .count();
  std::fprintf(trace_file, "%5lld.%06lld %s %04X %02X%s%s\n", micros / 1000000, micros % 1000000,
               out ? "outb" : "inb ", port, value, name ? " " : "", name ? name : "");
}

}  // namespace

std::string OpenPortTrace(const std::string& path) {
  ClosePortTrace();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!file) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) close(fd);
    return "The port trace ( " + path + " ) cannot be opened: " + reason;
  }
  // Full buffers: a write per access would slow the program down enough to change what it does.
  std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char started[32];
  std::strftime(started, sizeof started, "%m-%d-%Y %H:%M:%S", &local);
  std::fprintf(file, "# Port accesses from %s: seconds since then, access, port, value, register\n",
               started);
  {
    std::lock_guard lock(trace_mutex);
    trace_file = file;
    trace_start = std::chrono::steady_clock::now();
  }
  machine::SetPortTraceHook(TraceAccess);
  return "";
}

void FlushPortTrace() {
  std::lock_guard lock(trace_mutex);
  if (trace_file) std::fflush(trace_file);
}

void ClosePortTrace() {
  machine::SetPortTraceHook(nullptr);
  std::lock_guard lock(trace_mutex);
  if (trace_file) std::fclose(trace_file);
  trace_file = nullptr;
}

}  // namespace host
