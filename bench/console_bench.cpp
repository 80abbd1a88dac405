// The sysop console's redraw of a screen whose every cell changed, written to a pty whose
// other side is drained by a thread (as a terminal emulator would read it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/host/console/console.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"

namespace {

class PtyTerminal {
 public:
  PtyTerminal() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    char name[256];
    if (openpty(&master_, &slave_, name, nullptr, &size) != 0) std::abort();
    path_ = name;
    reader_ = std::thread([this] {
      char buffer[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && read(master_, buffer, sizeof buffer) > 0) {
        }
      }
    });
  }
  ~PtyTerminal() {
    stop_ = true;
    reader_.join();
    close(master_);
    close(slave_);
  }
  const std::string& path() const { return path_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// Fills the screen so that every cell differs from the last fill: characters, and with
// colours also the attribute of each cell.
void Fill(int round, bool colours) {
  std::uint8_t* cells = machine::MemoryAt(machine::VideoMemorySegment(), 0);
  for (int i = 0; i < 2000; ++i) {
    cells[2 * i] = static_cast<std::uint8_t>((round & 1) ? 'A' + i % 26 : 0xB0 + i % 48);
    cells[2 * i + 1] = colours ? static_cast<std::uint8_t>((i + round) % 127 + 1) : 0x07;
  }
}

void Redraw(benchmark::State& state, bool colours) {
  setenv("TERM", "xterm-256color", 0);
  PtyTerminal terminal;
  machine::PowerOn();
  host::HostSettings settings;
  settings.console = terminal.path();
  host::OpenConsole(settings);
  if (host::ConsoleHeadless()) {
    state.SkipWithError("the console did not open on the pty");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    Fill(++round, colours);
    host::RefreshConsole();
  }
  host::CloseConsole();
  state.SetItemsProcessed(state.iterations() * 2000);
}

void BM_RedrawChangedScreenText(benchmark::State& state) { Redraw(state, false); }
void BM_RedrawChangedScreenColours(benchmark::State& state) { Redraw(state, true); }

BENCHMARK(BM_RedrawChangedScreenText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawChangedScreenColours)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
