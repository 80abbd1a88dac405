#include "platform/machine/machine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/machine/bios.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/cpu.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/memory.h"
#include "platform/machine/pic.h"
#include "platform/machine/speaker.h"
#include "platform/machine/timer_tick.h"
#include "platform/machine/uart.h"
#include "platform/machine/video_adapter.h"

namespace machine {

namespace {

MachineOptions options;

// Room for every module of the program, so that registering never allocates.
std::array<ResetFunction, 16> resets{};
std::size_t reset_count = 0;

void InitBiosDataArea() {
  for (int i = 0; i < 4; ++i)
    PokeWord(kBiosSegment, static_cast<std::uint16_t>(kBdaComBase + 2 * i), kComBases[i]);
  PokeWord(kBiosSegment, kBdaEquipment, options.monochrome ? kEquipVideoMono : kEquipVideoColour80);
  PokeWord(kBiosSegment, kBdaScreenColumns, 80);
  PokeWord(kBiosSegment, kBdaCursorShape, 0x0607);
  Poke(kBiosSegment, kBdaActivePage, 0);
  PokeWord(kBiosSegment, kBdaCrtPort, options.monochrome ? kMonoCrtPort : kColourCrtPort);
}

void ClearScreenMemory() {
  // A freshly booted text screen: blanks in light grey on black.
  std::uint8_t* cells = MemoryAt(VideoMemorySegment(), 0);
  const std::size_t size = options.monochrome ? 4096 : 4 * 4096;
  for (std::size_t i = 0; i < size; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
}

}  // namespace

void PowerOn(const MachineOptions& machine_options) {
  StopMachineThread();
  options = machine_options;
  std::memset(MemoryAt(0, 0), 0, 0x10000);  // vector table, BIOS and DOS data
  UnmapPorts(0, 0xFFFF);
  InitBiosDataArea();
  ClearScreenMemory();
  InstallBios();
  InstallSpeaker();
  InstallVideoAdapter();
  InstallPics();
  InstallTimerTick();
  DetachLines();  // no UART until the host attaches a line
  for (std::size_t i = 0; i < reset_count; ++i) resets[i]();
}

void RegisterReset(ResetFunction reset) {
  const auto registered = resets.begin() + static_cast<std::ptrdiff_t>(reset_count);
  if (std::find(resets.begin(), registered, reset) != registered) return;
  if (reset_count == resets.size()) std::abort();  // a new module needs a bigger table
  resets[reset_count++] = reset;
}

const MachineOptions& Options() { return options; }

std::uint16_t VideoMemorySegment() { return options.monochrome ? kMonoSegment : kColourSegment; }

}  // namespace machine
