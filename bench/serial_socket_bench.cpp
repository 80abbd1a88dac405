// The whole path to a caller on a socket, with the machine thread running as in the program:
// 1 MiB through ComWriteString (and through the coded-text engine) to a reader draining the
// socket's other end, and a caller's key echoed back by a door polling the receive ring.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/basics/time_accounting.h"
#include "kit/startup/door_startup.h"
#include "kit/startup/install_kit.h"
#include "kit/state/caller_record.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/output.h"
#include "platform/dos/services.h"
#include "platform/host/base/event_wait.h"
#include "platform/host/lines/line_socket.h"
#include "platform/host/lines/line_waiter.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart.h"
#include "support/serial/serial_driver.h"

namespace {

constexpr std::size_t kMebibyte = 1u << 20;
constexpr int kRoundTrips = 5000;

// The door's machine on one end of a socket pair, COM1 open at 115200 with CTS flow control
// as the kit opens it; the caller's end is `caller`.
struct SocketCall {
  int caller = -1;
  std::unique_ptr<host::SocketLine> line;

  SocketCall() {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    caller = fds[1];
    machine::PowerOn();
    dos::InstallDos();
    line = std::make_unique<host::SocketLine>(fds[0], true);
    machine::AttachComLine(1, line.get());
    machine::SetWaiter(&host::ProgramLineWaiter());
    int status = 0;
    serial::ComOpen(1, -1152, 0, 1, 8, status);
    serial::ComCtsFlowOn(1, status);
    machine::StartMachineThread();
  }
  ~SocketCall() {
    machine::StopMachineThread();
    machine::DetachLines();
    machine::SetWaiter(nullptr);
    line.reset();
    close(caller);
  }
};

// The caller's side: reads until `expected` bytes came, checks them against `text` repeated.
std::thread Drain(int caller, const std::string& text, std::size_t expected,
                  std::atomic<bool>& intact) {
  return std::thread([caller, &text, expected, &intact] {
    std::vector<char> buffer(65536);
    std::size_t got = 0;
    bool same = true;
    while (got < expected) {
      const ssize_t n = read(caller, buffer.data(), buffer.size());
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) same &= buffer[i] == text[(got + i) % text.size()];
      got += static_cast<std::size_t>(n);
    }
    intact = same && got == expected;
  });
}

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(' ' + (i * 7 + i / 97) % 95);
  return s;
}

// Chunks as the kit writes them: whatever fits, retried after a pause while the ring is full.
void BM_WriteStringToSocket(benchmark::State& state) {
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
  const std::string text = Pattern(kMebibyte);
  SocketCall call;
  for (auto _ : state) {
    std::atomic<bool> intact{false};
    std::thread reader = Drain(call.caller, text, kMebibyte, intact);
    for (std::size_t at = 0; at < kMebibyte;) {
      const std::string piece = text.substr(at, std::min(chunk, kMebibyte - at));
      int status = 0;
      serial::ComWriteString(1, piece, status);
      if (status == 0)
        at += piece.size();
      else
        std::this_thread::yield();
    }
    reader.join();
    if (!intact) {
      state.SkipWithError("the caller got other bytes");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMebibyte));
}

// The door's own text: colour codes, macros and plain words, 4 KB a call, until 1 MiB of it
// went through the engine. The caller gets more (the colour codes become ANSI sequences).
// The door's wait: a yield (a door that spins), or the program's event wait (a door that sleeps
// until the machine thread says a line moved, at most a second).
void YieldIdle(double) { std::this_thread::yield(); }
void EventIdle(double) { host::WaitForEvent(std::chrono::milliseconds(1000)); }

void BM_CodedTextToSocket(benchmark::State& state) {
  kit::InstallKit();
  SocketCall call;
  kit::DefineWindows();
  kit::Caller.UserName = "JOHN Q. PUBLIC";
  kit::Caller.City = "Dallas";
  kit::Caller.TimeAllowed = 1000;
  kit::StartCallerTime();
  kit::Caller.GraphicsMode = 1;
  kit::Caller.PortSpeed = 38400;
  kit::Caller.ComPort = 1;
  kit::Caller.DataBits = 8;
  dos::SetIdleWait(state.range(0) ? EventIdle : YieldIdle);
  std::string text;
  for (int i = 0; i < 48; ++i)
    text +=
        "@X0C\"@X0EA quip by @USER@ of @CITY@@X0C\"@X07, "
        "the rest of the line in @X1Fplain words@X07.\r\n";
  const std::size_t calls = kMebibyte / text.size();
  std::int64_t sent_to_caller = 0;
  for (auto _ : state) {
    // The door's text never holds byte 01h: it marks the end for the reader.
    std::size_t got = 0;
    std::thread reader([&] {
      std::vector<char> buffer(65536);
      for (;;) {
        const ssize_t n = read(call.caller, buffer.data(), buffer.size());
        if (n <= 0) return;
        got += static_cast<std::size_t>(n);
        if (buffer[n - 1] == '\x01') return;
      }
    });
    for (std::size_t i = 0; i < calls; ++i) kit::WriteCodedText(text);
    kit::SendToCaller("\x01");
    reader.join();
    sent_to_caller += static_cast<std::int64_t>(got);
  }
  dos::SetIdleWait(nullptr);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * calls * text.size()));
  state.counters["caller_bytes_per_iteration"] =
      static_cast<double>(sent_to_caller) / static_cast<double>(state.iterations());
}

// The caller types a key and waits for it to come back; the door polls the receive ring as
// ReadRemoteKey does and echoes each key with ComWriteString, waiting between polls as above.
void BM_KeyToEcho(benchmark::State& state) {
  SocketCall call;
  const bool sleeps = state.range(0) != 0;
  std::vector<double> micros;
  micros.reserve(kRoundTrips);
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::thread door([&] {
      std::string key;
      while (!stop) {
        int count = 0, status = 0;
        serial::ComRxCount(1, count, status);
        if (count <= 0) {
          if (sleeps)
            EventIdle(1);
          else
            YieldIdle(0);
          continue;
        }
        serial::ComReadString(1, 1, key, status);
        serial::ComWriteString(1, key, status);
      }
    });
    for (int i = 0; i < kRoundTrips; ++i) {
      const char key = static_cast<char>('a' + i % 26);
      char echo = 0;
      const auto start = std::chrono::steady_clock::now();
      if (write(call.caller, &key, 1) != 1 || read(call.caller, &echo, 1) != 1 || echo != key) {
        state.SkipWithError("no echo");
        break;
      }
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
    stop = true;
    host::WakeEventWait();
    door.join();
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["max_us"] = micros.back();
}

}  // namespace

BENCHMARK(BM_WriteStringToSocket)
    ->Arg(1)
    ->Arg(80)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CodedTextToSocket)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyToEcho)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
