/*
 * Answers the CRT status port with a value that flips between 0x09 and 0x00, counting the reads,
 * at the address the monochrome option selects.
 */
#include "platform/machine/video_adapter.h"

#include "platform/machine/bios_data_area.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace machine {

namespace {

struct CrtStatus : IoDevice {
  std::uint8_t status = 0;
  unsigned reads = 0;
  std::uint8_t In(std::uint16_t) override {
    ++reads;
    status ^= 0x09;
    return status;
  }
  void Out(std::uint16_t, std::uint8_t) override {}
};

CrtStatus crt_status;

}  // namespace

unsigned CrtStatusReads() { return crt_status.reads; }

void InstallVideoAdapter() {
  crt_status = CrtStatus{};
  // Both possible ports are unmapped first, so a changed monochrome option leaves no device at the
  // other address.
  UnmapPorts(kColourCrtPort + 6, 1);
  UnmapPorts(kMonoCrtPort + 6, 1);
  const std::uint16_t base = Options().monochrome ? kMonoCrtPort : kColourCrtPort;
  MapPorts(static_cast<std::uint16_t>(base + 6), 1, &crt_status);
}

}  // namespace machine
