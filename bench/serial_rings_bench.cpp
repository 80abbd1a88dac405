// 10 MiB each way through the serial driver's rings, in random chunks, checked byte for byte:
// the caller's bytes through the UART into the receive ring and out through ComReadString, the
// door's through ComWriteString, the transmit ring and the UART to the caller.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <string>

#include "platform/dos/services.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart.h"
#include "support/serial/serial_driver.h"

namespace {

constexpr std::size_t kBytes = 10u << 20;
// The caller keeps less than a receive ring in flight, as a line at a real rate would.
constexpr std::size_t kInFlight = 6000;

std::string Pattern(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string s(kBytes, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

// The caller: sends `incoming` as far as the door allowed, keeps what it receives.
class BenchLine : public machine::Line {
 public:
  explicit BenchLine(const std::string& incoming) : incoming_(incoming) {}
  std::size_t Receive(std::span<std::uint8_t> into) override {
    const std::size_t limit = std::min(allowed_.load(), incoming_.size());
    const std::size_t n = std::min(into.size(), limit - given_);
    std::copy_n(incoming_.data() + given_, n, into.data());
    given_ += n;
    return n;
  }
  std::size_t Send(std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    received_.append(bytes.begin(), bytes.end());
    return bytes.size();
  }
  machine::ModemStatus Status() override { return {.dcd = true, .cts = true, .dsr = true}; }
  void Allow(std::size_t bytes) {
    allowed_ = bytes;
    machine::WakeMachine();
  }
  std::size_t ReceivedSize() {
    std::lock_guard lock(mutex_);
    return received_.size();
  }
  const std::string& received() const { return received_; }

 private:
  const std::string& incoming_;
  std::size_t given_ = 0;
  std::atomic<std::size_t> allowed_{0};
  std::mutex mutex_;
  std::string received_;
};

void RunBothWays(benchmark::State& state, bool threaded) {
  const std::string to_door = Pattern(1);
  const std::string to_caller = Pattern(2);
  for (auto _ : state) {
    machine::PowerOn();
    dos::InstallDos();
    BenchLine line(to_door);
    machine::AttachComLine(1, &line);
    int status = 0;
    serial::ComOpen(1, -1152, 0, 1, 8, status);
    serial::ComCtsFlowOn(1, status);
    if (threaded) machine::StartMachineThread();
    std::mt19937 random(3);
    std::string got;
    got.reserve(kBytes);
    std::string chunk;
    std::size_t written = 0;
    while (got.size() < kBytes || written < kBytes) {
      line.Allow(got.size() + kInFlight);
      if (written < kBytes) {
        const std::size_t n = std::min<std::size_t>(1 + random() % 4096, kBytes - written);
        serial::ComWriteString(1, to_caller.substr(written, n), status);
        if (status == 0) written += n;
      }
      serial::ComReadString(1, static_cast<int>(1 + random() % 1024), chunk, status);
      got += chunk;
      if (!threaded) machine::Step();
    }
    while (line.ReceivedSize() < kBytes) {
      if (!threaded) machine::Step();
    }
    machine::StopMachineThread();
    if (got != to_door || line.received() != to_caller) {
      state.SkipWithError("bytes differ");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kBytes));
}

// One way only, hand-stepped: what the machine and the driver's service cost per byte sent.
void BM_TransmitHandStepped(benchmark::State& state) {
  const std::string to_caller = Pattern(2);
  const std::string nothing;
  for (auto _ : state) {
    machine::PowerOn();
    dos::InstallDos();
    BenchLine line(nothing);
    machine::AttachComLine(1, &line);
    int status = 0;
    serial::ComOpen(1, -1152, 0, 1, 8, status);
    serial::ComCtsFlowOn(1, status);
    for (std::size_t written = 0; written < kBytes;) {
      const std::size_t n = std::min<std::size_t>(4096, kBytes - written);
      serial::ComWriteString(1, to_caller.substr(written, n), status);
      if (status == 0) written += n;
      machine::Step();
    }
    while (line.ReceivedSize() < kBytes) machine::Step();
    if (line.received() != to_caller) {
      state.SkipWithError("bytes differ");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_RingsHandStepped(benchmark::State& state) { RunBothWays(state, false); }
void BM_RingsMachineThread(benchmark::State& state) { RunBothWays(state, true); }

BENCHMARK(BM_TransmitHandStepped)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RingsHandStepped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RingsMachineThread)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
