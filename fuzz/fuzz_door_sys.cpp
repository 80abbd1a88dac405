// DOOR.SYS: any bytes, read and rewritten. The rewrite is 31 lines ended by CR LF, then every
// line of the board's after the 31st, and nothing of the board's is lost: read again it gives
// the same caller, the lines it keeps are the board's own, and a number too big for its field
// goes back as the board wrote it. The seeds hold files of the other layouts too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/text_drop_file_checks.h"
#include "kit/drop_files/door32_sys.h"
#include "kit/drop_files/door_sys.h"
#include "kit/drop_files/drop_file_fields.h"
#include "kit/drop_files/pcboard_sys.h"
#include "platform/dos/files.h"

namespace {

using fuzz_checks::Check;
using fuzz_checks::Parsed;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  kit::CallerRecord caller = Parsed(kit::ParseDoorSys, file);
  Check(caller.UserName.find_first_of("\r\n") == std::string::npos);
  const std::string written =
      kit::RewrittenDoorSys(file, caller, static_cast<int>(size % 2000) - 5);
  const std::vector<std::string> board = dos::SplitLines(file);
  Check(fuzz_checks::CrLfLineCount(written) == std::max<std::size_t>(board.size(), 31));

  fuzz_checks::ShapeHolds(kit::DoorSysProblem, file, written);
  // Its port in line 1 tells it from the binary record and from DOOR32.SYS too.
  if (kit::DoorSysProblem(file).empty())
    Check(!kit::PcbRecordProblem(file).empty() && !kit::Door32SysProblem(file).empty());

  const std::vector<std::string> lines = dos::SplitLines(written);
  for (const std::size_t n : {1, 5, 23}) Check(lines[n - 1] == kit::LineOf(board, n));
  for (std::size_t n = 32; n <= board.size(); ++n) Check(lines[n - 1] == board[n - 1]);
  fuzz_checks::OutsideSixteenBitsKept(board, lines, {16, 21, 24, 28, 29});

  const kit::CallerRecord again = Parsed(kit::ParseDoorSys, written);
  Check(again.PortSpeed == caller.PortSpeed && again.ComPort == caller.ComPort);
  Check(again.DataBits == caller.DataBits && again.NodeNumber == caller.NodeNumber);
  Check(again.DisplayOn == caller.DisplayOn && again.PrinterOn == caller.PrinterOn);
  Check(again.PageBellOn == caller.PageBellOn && again.CallerAlarmOn == caller.CallerAlarmOn);
  Check(again.SecurityLevel == caller.SecurityLevel && again.TimesOn == caller.TimesOn);
  Check(again.PageLength == caller.PageLength && again.GraphicsMode == caller.GraphicsMode);
  Check(again.ConferenceNumber == caller.ConferenceNumber &&
        again.ConferenceList == caller.ConferenceList);
  Check(again.UserRecordNumber == caller.UserRecordNumber);
  Check(again.FilesUploaded == caller.FilesUploaded &&
        again.FilesDownloaded == caller.FilesDownloaded);
  // A name, commas, quotes and all, reads back as it was.
  Check(again.UserName == caller.UserName);
  return 0;
}
