// The coded-text engine's throughput over door-like text with colour codes and macros, for a
// local caller and for a caller with graphics on COM1.
#include <benchmark/benchmark.h>

#include <span>
#include <string>

#include "kit/basics/time_accounting.h"
#include "kit/startup/door_startup.h"
#include "kit/startup/install_kit.h"
#include "kit/state/caller_record.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/output.h"
#include "platform/dos/services.h"
#include "platform/machine/line.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart.h"
#include "support/serial/serial_driver.h"

namespace {

class DrainLine : public machine::Line {
 public:
  std::size_t Receive(std::span<std::uint8_t>) override { return 0; }
  std::size_t Send(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
  machine::ModemStatus Status() override { return {.dcd = true, .cts = true, .dsr = true}; }
};

DrainLine line;

// The transmit ring empties while the door waits for room.
void StepWhileIdle(double) { machine::StepTicks(1); }

void PowerOnWithWindows(std::int32_t port_speed) {
  kit::InstallKit();
  machine::PowerOn();
  dos::InstallDos();
  dos::SetIdleWait(StepWhileIdle);
  kit::DefineWindows();
  kit::Caller.UserName = "JOHN Q. PUBLIC";
  kit::Caller.City = "Dallas";
  kit::Caller.SecurityLevel = 10;
  kit::Caller.TimeAllowed = 1000;
  kit::StartCallerTime();
  kit::Caller.GraphicsMode = 1;
  kit::Caller.PortSpeed = port_speed;
  if (port_speed != 1) {
    machine::AttachComLine(1, &line);
    kit::Caller.ComPort = 1;
    kit::Caller.DataBits = 8;
    kit::OpenCommPort("", "");
    machine::StepTicks(2);  // the first modem status sample comes with the tick service
  }
}

// About 4 KB: framed lines with a colour change every few words and a macro on each line.
std::string DoorText() {
  std::string text;
  for (int i = 0; i < 48; ++i)
    text +=
        "@X0C\"@X0EA quip by @USER@ of @CITY@@X0C\"@X07 level @SECURITY@, "
        "the rest of the line in @X1Fplain words@X07.\r\n";
  return text;
}

void RunEngine(benchmark::State& state, std::int32_t port_speed) {
  PowerOnWithWindows(port_speed);
  const std::string text = DoorText();
  for (auto _ : state) {
    kit::WriteCodedText(text);
    if (port_speed != 1) machine::StepTicks(1);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  machine::DetachLines();
}

void BM_WriteCodedTextLocal(benchmark::State& state) { RunEngine(state, 1); }
void BM_WriteCodedTextRemoteAnsi(benchmark::State& state) { RunEngine(state, 2400); }

// For comparison: the same text's characters written the one-at-a-time way (one window write
// and, for a caller, one port write each), without codes, macros or the status line.
void RunOneAtATime(benchmark::State& state, std::int32_t port_speed) {
  PowerOnWithWindows(port_speed);
  const std::string text = DoorText();
  std::string one(1, ' ');
  for (auto _ : state) {
    for (char c : text) {
      one[0] = c;
      if (port_speed != 1) {
        int status = 0;
        serial::ComWriteString(1, one, status);
      }
      kit::LocalWrite(one, 0);
    }
    if (port_speed != 1) machine::StepTicks(1);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  machine::DetachLines();
}

void BM_OneCharacterAtATimeLocal(benchmark::State& state) { RunOneAtATime(state, 1); }
void BM_OneCharacterAtATimeRemote(benchmark::State& state) { RunOneAtATime(state, 2400); }

}  // namespace

BENCHMARK(BM_WriteCodedTextLocal);
BENCHMARK(BM_WriteCodedTextRemoteAnsi);
BENCHMARK(BM_OneCharacterAtATimeLocal);
BENCHMARK(BM_OneCharacterAtATimeRemote);
BENCHMARK_MAIN();
