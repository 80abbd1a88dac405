// What the caller lines cost on their own: bytes per second through a socket line, a telnet
// line and a UTF-8 line, and how soon the machine thread sees a caller hang up on each kind of
// line.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/host/lines/line_socket.h"
#include "platform/host/lines/line_stdio.h"
#include "platform/host/lines/line_telnet.h"
#include "platform/host/lines/line_tty.h"
#include "platform/host/lines/line_utf8.h"
#include "platform/host/lines/line_waiter.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart.h"
#include "platform/machine/uart_registers.h"

namespace {

constexpr std::uint16_t kCom1 = 0x3F8;

// The caller's side reads everything until the line closes.
std::thread Drain(int fd) {
  return std::thread([fd] {
    char buffer[65536];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  });
}

// Sends chunks as the UART would, flushing as the machine thread does before it sleeps.
void Pump(benchmark::State& state, machine::Line& line, const std::string& chunk) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.data());
  for (auto _ : state) {
    std::size_t done = 0;
    while (done < chunk.size()) {
      done += line.Send({bytes + done, chunk.size() - done});
      line.Flush();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk.size()));
}

void BM_SocketLineSend(benchmark::State& state) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  std::thread reader = Drain(fds[1]);
  {
    host::SocketLine line(fds[0], true);
    Pump(state, line, std::string(static_cast<std::size_t>(state.range(0)), 'x'));
  }
  reader.join();
  close(fds[1]);
}
BENCHMARK(BM_SocketLineSend)->Arg(64)->Arg(4096);

void BM_TelnetLineSend(benchmark::State& state) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  std::thread reader = Drain(fds[1]);
  {
    host::TelnetLine line(std::make_unique<host::SocketLine>(fds[0], true));
    // Code page 437 text with the odd FFh to escape.
    std::string chunk(static_cast<std::size_t>(state.range(0)), 'x');
    for (std::size_t i = 0; i < chunk.size(); i += 97) chunk[i] = '\xFF';
    Pump(state, line, chunk);
  }
  reader.join();
  close(fds[1]);
}
BENCHMARK(BM_TelnetLineSend)->Arg(64)->Arg(4096);

void BM_Utf8TelnetLineSend(benchmark::State& state) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  std::thread reader = Drain(fds[1]);
  {
    host::Utf8Line line(
        std::make_unique<host::TelnetLine>(std::make_unique<host::SocketLine>(fds[0], true)));
    // A framed screen: a third of it box drawing (three bytes each in UTF-8), the rest text.
    std::string chunk(static_cast<std::size_t>(state.range(0)), 'x');
    for (std::size_t i = 0; i < chunk.size(); i += 3) chunk[i] = '\xC4';
    Pump(state, line, chunk);
  }
  reader.join();
  close(fds[1]);
}
BENCHMARK(BM_Utf8TelnetLineSend)->Arg(64)->Arg(4096);

// From the caller's close to DCD low in the MSR, with the machine thread asleep on the line.
void HangUpLatency(benchmark::State& state,
                   const std::function<std::unique_ptr<machine::Line>(int& far_side)>& make) {
  machine::SetWaiter(&host::ProgramLineWaiter());
  for (auto _ : state) {
    machine::PowerOn();
    int far_side = -1;
    auto line = make(far_side);
    machine::AttachComLine(1, line.get());
    machine::StartMachineThread();
    while (!(machine::In(kCom1 + uart::kMsr) & uart::kMsrDcd)) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let the thread fall asleep
    const auto start = std::chrono::steady_clock::now();
    close(far_side);
    // Yielding between looks, so looking does not keep the UART from the machine thread.
    while (machine::In(kCom1 + uart::kMsr) & uart::kMsrDcd) std::this_thread::yield();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    machine::StopMachineThread();
    machine::DetachLines();
  }
  machine::PowerOn();
  machine::SetWaiter(nullptr);
}

void BM_HangUpSocket(benchmark::State& state) {
  int keep = -1;
  HangUpLatency(state, [&keep](int& far_side) {
    if (keep >= 0) close(keep);
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    far_side = fds[1];
    keep = fds[0];
    return std::unique_ptr<machine::Line>(std::make_unique<host::SocketLine>(fds[0], false));
  });
  if (keep >= 0) close(keep);
}
BENCHMARK(BM_HangUpSocket)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_HangUpTcpListen(benchmark::State& state) {
  HangUpLatency(state, [](int& far_side) {
    std::string error;
    auto line = host::OpenListenLine("127.0.0.1", "0", error);
    const std::string address = line->ListeningAddress();
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port =
        htons(static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    far_side = socket(AF_INET, SOCK_STREAM, 0);
    connect(far_side, reinterpret_cast<sockaddr*>(&a), sizeof a);
    line->WaitForCaller();
    return std::unique_ptr<machine::Line>(std::move(line));
  });
}
BENCHMARK(BM_HangUpTcpListen)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_HangUpPty(benchmark::State& state) {
  int slave = -1;
  HangUpLatency(state, [&slave](int& far_side) {
    if (slave >= 0) close(slave);
    char name[128];
    openpty(&far_side, &slave, name, nullptr, nullptr);
    std::string error;
    return std::unique_ptr<machine::Line>(host::OpenTtyLine(name, error));
  });
  if (slave >= 0) close(slave);
}
BENCHMARK(BM_HangUpPty)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_HangUpStdioPipe(benchmark::State& state) {
  int ends[3] = {-1, -1, -1};  // the door's input and output, and the board's reading end
  auto close_all = [&ends] {
    for (int& fd : ends)
      if (fd >= 0) close(fd), fd = -1;
  };
  HangUpLatency(state, [&](int& far_side) {
    close_all();
    int in[2], out[2];
    pipe(in);
    pipe(out);
    ends[0] = in[0];
    ends[1] = out[1];
    ends[2] = out[0];
    far_side = in[1];  // the board ends the caller's input
    return std::unique_ptr<machine::Line>(std::make_unique<host::StdioLine>(in[0], out[1]));
  });
  close_all();
}
BENCHMARK(BM_HangUpStdioPipe)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
