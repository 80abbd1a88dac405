#include "kit/drop_files/drop_file_layouts.h"

#include "kit/drop_files/call_info.h"
#include "kit/drop_files/door32_sys.h"
#include "kit/drop_files/door_sys.h"
#include "kit/drop_files/dor_info.h"
#include "kit/drop_files/pcboard_sys.h"

namespace kit {

namespace {

// Each row: type, keyword, file name, shape, reader, write-back. The two PCBOARD.SYS records
// look alike: only a keyword tells the older one, and its port. PCB145 is the PCB14 record under
// another name, which start-up never chooses. Boards never read a DOOR32.SYS back.
// clang-format off
constexpr DropFileLayout kLayouts[] = {
    {"LOCAL",   "LOCAL",   "",              nullptr,           nullptr,       nullptr},
    {"LOCAL2",  "SYSOP",   "",              nullptr,           nullptr,       nullptr},
    {"PCB14",   "",        "*PCBOARD.SYS",  &kPcboardSysShape, ReadPcb14,     WriteBackPcb14},
    {"PCB145",  "",        "",              &kPcboardSysShape, ReadPcb14,     WriteBackPcb14},
    {"PCB121",  "PCB121",  "",              &kPcboardSysShape, ReadPcb12,     WriteBackPcb12},
    {"PCB122",  "PCB122",  "",              &kPcboardSysShape, ReadPcb12,     WriteBackPcb12},
    {"DOORSYS", "DOORSYS", "*DOOR.SYS",     &kDoorSysShape,    ReadDoorSys,   RewriteDoorSys},
    {"RBBS",    "RBBS",    "*DORINFO*",     &kDorInfoShape,    ReadDorInfo,   RewriteDorInfo},
    {"WILDCAT", "WILDCAT", "*CALLINFO.BBS", &kCallInfoShape,   ReadCallInfo,  RewriteCallInfo},
    {"DOOR32",  "DOOR32",  "*DOOR32.SYS",   &kDoor32SysShape,  ReadDoor32Sys, nullptr},
};
// clang-format on

}  // namespace

std::span<const DropFileLayout> DropFileLayouts() { return kLayouts; }

const DropFileLayout* FindDropFileLayout(std::string_view type) {
  for (const DropFileLayout& layout : kLayouts)
    if (layout.type == type) return &layout;
  return nullptr;
}

bool WrittenBackAtExit(const DropFileShape& shape) {
  for (const DropFileLayout& layout : kLayouts)
    if (layout.shape == &shape && layout.write_back) return true;
  return false;
}

}  // namespace kit
