#include "support/dos/dos_helpers.h"

#include <algorithm>

#include "platform/dos/services.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"

namespace dos_helpers {

namespace {

// The multitasker answers a set-date request that carries its signature in CX and DX.
constexpr std::uint16_t kDesqviewCx = 0x4445;
constexpr std::uint16_t kDesqviewDx = 0x5351;

int desqview_version = 0;  // the first version found; 0 until one is

void Dos(machine::Regs& regs) { machine::Int(0x21, regs); }

void CopyIn(std::uint16_t offset, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    machine::Poke(dos::kProgramDataSegment, static_cast<std::uint16_t>(offset + i),
                  static_cast<std::uint8_t>(bytes[i]));
}

}  // namespace

void DosFindFirst(const std::string& name_with_nul, std::uint8_t attribute_mask,
                  std::string& work_buffer, int& result) {
  // The work buffer becomes the transfer area at the start of the program's data segment, the
  // name follows it; both must fit the segment, with the name's zero byte made sure of.
  const std::size_t buffer_size = std::min<std::size_t>(work_buffer.size(), 0x8000);
  const auto name_offset = static_cast<std::uint16_t>(buffer_size);
  const std::string name = name_with_nul.substr(0, 0x7FFF) + '\0';
  CopyIn(0, work_buffer.substr(0, buffer_size));
  CopyIn(name_offset, name);

  machine::Regs regs;
  regs.set_ah(0x1A);
  regs.ds = dos::kProgramDataSegment;
  regs.dx = 0;
  Dos(regs);

  regs = {};
  regs.set_ah(0x4E);
  regs.cx = attribute_mask;
  regs.ds = dos::kProgramDataSegment;
  regs.dx = name_offset;
  Dos(regs);
  result = regs.ax;

  for (std::size_t i = 0; i < buffer_size; ++i)
    work_buffer[i] =
        static_cast<char>(machine::Peek(dos::kProgramDataSegment, static_cast<std::uint16_t>(i)));
}

void ShareInstalled(int& result) {
  result = 0;
  machine::Regs regs;
  regs.set_ah(0x30);
  Dos(regs);
  if (regs.al() < 3) return;  // before DOS 3 there is no sharing support to ask
  regs = {};
  regs.ax = 0x1000;
  machine::Int(0x2F, regs);
  if (regs.al() == 0xFF) result = -1;
}

void SetShareRetry(int retries, int delay) {
  machine::Regs regs;
  regs.ax = 0x440B;
  regs.dx = static_cast<std::uint16_t>(retries);
  regs.cx = static_cast<std::uint16_t>(delay);
  Dos(regs);
}

void DayOfWeek(int& day) {
  machine::Regs regs;
  regs.set_ah(0x2A);
  Dos(regs);
  day = regs.al() + 1;
}

int DesqviewVersion() {
  if (desqview_version != 0) return desqview_version;
  machine::Regs regs;
  regs.ax = 0x2B01;
  regs.cx = kDesqviewCx;
  regs.dx = kDesqviewDx;
  Dos(regs);
  if (regs.al() == 0xFF) return 0;
  // Version 2.00 answered with a plain 2 rather than major and minor bytes.
  desqview_version = regs.bx == 2 ? 200 : regs.bh() * 100 + regs.bl();
  machine::RegisterReset(ResetDesqviewCache);
  return desqview_version;
}

int DesqviewQuery(int& high, int& low) {
  high = 0;
  low = 0;
  if (DesqviewVersion() == 0) return 0;
  machine::Regs regs;
  regs.ax = 0x2B04;
  regs.cx = kDesqviewCx;
  regs.dx = kDesqviewDx;
  Dos(regs);
  high = static_cast<std::int8_t>(regs.bh());
  low = regs.bl();
  return regs.dx;
}

void ResetDesqviewCache() { desqview_version = 0; }

}  // namespace dos_helpers
