// Any bytes as a DOS path (resolved, searched with find-first) and as text split into lines. A
// small scratch drive C: with a few entries in mixed case gives the resolver something to walk.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/dos/files.h"
#include "platform/dos/find_first.h"
#include "platform/dos/services.h"
#include "platform/machine/machine.h"

namespace {

std::string root;

void RemoveScratchDrive() { std::filesystem::remove_all(root); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/fuzz_dos_path_XXXXXX";
  if (!mkdtemp(pattern)) abort();
  root = pattern;
  atexit(RemoveScratchDrive);
  std::filesystem::create_directories(root + "/Bbs/node1");
  std::ofstream(root + "/Bbs/node1/door.sys") << "x";
  std::ofstream(root + "/Bbs/DOOR.SYS") << "y";
  machine::PowerOn();
  dos::DosOptions options;
  options.drive_roots['C' - 'A'] = root;
  dos::InstallDos(options);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const dos::HostPath path = dos::ResolvePath(bytes);
  if (path.error == dos::DosError::kNone && path.path.empty()) abort();
  if (path.error == dos::DosError::kInvalidDrive && path.message.empty()) abort();
  dos::FoundFile found;
  if (dos::FindFirst(bytes, 0x3F, found) == dos::DosError::kNone && found.name.size() > 12) abort();
  std::size_t kept = 0;
  for (const std::string& line : dos::SplitLines(bytes)) {
    if (line.find_first_of("\r\n") != std::string::npos) abort();
    kept += line.size();
  }
  if (kept > size) abort();
  return 0;
}
