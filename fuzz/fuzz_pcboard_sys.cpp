// PCBOARD.SYS in both layouts: whatever bytes a board, a disk fault or a stray program left in
// it, of any length. The write-backs must change only the bytes they name and keep the rest;
// a file the kit takes for a record is one that can hold it, so the write-back keeps its size,
// and what it writes back it takes again. Its flags at the start tell a record from a DOOR.SYS.
// The seeds hold files of the other layouts too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/drop_files/door_sys.h"
#include "kit/drop_files/pcboard_sys.h"

namespace {

bool Named(std::size_t at, std::initializer_list<std::pair<std::size_t, std::size_t>> ranges) {
  for (const auto& [first, last] : ranges)
    if (at >= first && at <= last) return true;
  return false;
}

void CheckKept(std::string_view file, const std::string& written,
               std::initializer_list<std::pair<std::size_t, std::size_t>> named) {
  if (written.size() != std::max(file.size(), kit::kPcbRecordSize)) __builtin_trap();
  for (std::size_t i = 0; i < written.size(); ++i) {
    const char before = i < file.size() ? file[i] : ' ';
    if (!Named(i, named) && written[i] != before) __builtin_trap();
  }
}

void CheckName(const std::string& name, std::size_t width) {
  if (name.size() > width) __builtin_trap();
  if (!name.empty() && (name.back() == ' ' || name.back() == '\0')) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const bool record = kit::PcbRecordProblem(file).empty();
  if (record && size < kit::kPcbRecordSize) __builtin_trap();
  if (record && kit::DoorSysProblem(file).empty()) __builtin_trap();

  kit::CallerRecord pcb14;
  pcb14.DataBits = 8;
  kit::ParsePcb14(file, pcb14);
  CheckName(pcb14.UserName, 25);
  pcb14.TimeCredit = size > 0 ? static_cast<std::int8_t>(data[0]) * 1000 : 0;
  const std::string written14 = kit::UpdatePcb14(file, pcb14);
  CheckKept(file, written14, {{0, 8}, {40, 51}, {78, 79}, {121, 124}});
  // What it wrote is a record again, with the flags it was given.
  if (record && !kit::PcbRecordProblem(written14).empty()) __builtin_trap();

  kit::CallerRecord pcb12;
  pcb12.DataBits = 8;
  pcb12.DropFileType = size % 2 ? "PCB121" : "PCB122";
  kit::ParsePcb12(file, pcb12);
  CheckName(pcb12.UserName, 27);
  pcb12.MinutesLeft = pcb12.TimeAllowed;
  const std::string written12 = kit::UpdatePcb12(file, pcb12);
  CheckKept(file, written12, {{0, 9}, {76, 79}});
  if (record && !kit::PcbRecordProblem(written12).empty()) __builtin_trap();
  return 0;
}
