#include "platform/host/base/port_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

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

// Why the file at path cannot hold the trace, opened in fd; empty when it can. The trace holds
// every key the caller typed: only a file of this user's own, with no other name, takes it.
std::string TraceFileProblem(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != geteuid())
    return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  if (st.st_nlink != 1) return "it has another name as well";
  return "";
}

// Opens the trace's file: never through a symbolic link, never waiting for a pipe's reader or a
// device, and nothing changed in a file that is then refused. -1 with the reason in error.
int OpenTraceFile(const std::string& path, std::string& error) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int number = errno;
    struct stat st {};
    const bool link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    // A pipe without a reader answers ENXIO.
    error = link              ? "it is a symbolic link"
            : number == ENXIO ? "it is not a regular file"
                              : std::strerror(number);
    return -1;
  }
  error = TraceFileProblem(fd);
  // Readable by this user only whatever it was, then emptied: each run starts it anew.
  if (error.empty() && (fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0))
    error = std::strerror(errno);
  if (error.empty()) return fd;
  close(fd);
  return -1;
}

}  // namespace

std::string OpenPortTrace(const std::string& path) {
  ClosePortTrace();
  std::string error;
  const int fd = OpenTraceFile(path, error);
  std::FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!file) {
    if (fd >= 0) {
      error = std::strerror(errno);
      close(fd);
    }
    return "The port trace ( " + path + " ) cannot be opened: " + error;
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
