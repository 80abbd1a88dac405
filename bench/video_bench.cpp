// WriteText into the caller window: plain text and ANSI-coloured text, in MB/s. The window
// scrolls all the time, as it does while a door lists a long text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/machine/machine.h"
#include "support/video/door_windows.h"
#include "support/video/window_driver.h"

namespace {

void DefineDoorWindows() {
  machine::PowerOn();
  int error = 0;
  video::DefineDoorWindows(error);
}

std::string PlainText() {
  std::string text;
  const std::string line =
      "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs.\r\n";
  while (text.size() < 64 * 1024) text += line;
  return text;
}

std::string AnsiText() {
  std::string text;
  const std::string line =
      "\x1b[1;33m\"\x1b[0;36mA quip in cyan\x1b[1;33m\"\x1b[0m by \x1b[1;37;44mSOME CALLER\x1b[0m"
      " \x1b[32mon 06-15-2026\x1b[0m\r\n";
  while (text.size() < 64 * 1024) text += line;
  return text;
}

void WriteIntoCallerWindow(benchmark::State& state, const std::string& text) {
  DefineDoorWindows();
  int error = 0;
  for (auto _ : state) {
    video::WriteText(1, text, error);
    benchmark::DoNotOptimize(error);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_WriteTextPlain(benchmark::State& state) { WriteIntoCallerWindow(state, PlainText()); }
void BM_WriteTextAnsi(benchmark::State& state) { WriteIntoCallerWindow(state, AnsiText()); }

BENCHMARK(BM_WriteTextPlain);
BENCHMARK(BM_WriteTextAnsi);

}  // namespace

BENCHMARK_MAIN();
