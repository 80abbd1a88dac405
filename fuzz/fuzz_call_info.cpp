// CALLINFO.BBS: any bytes, read and rewritten. The rewrite writes 29 lines and then every line
// of the board's from 30 on, each ended by CR LF; read again it gives the same caller, and a
// number too big for its field goes back as the board wrote it. The seeds hold files of the
// other layouts too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/text_drop_file_checks.h"
#include "kit/drop_files/call_info.h"
#include "kit/drop_files/drop_file_fields.h"
#include "platform/dos/files.h"

namespace {

using fuzz_checks::Check;
using fuzz_checks::Parsed;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const kit::CallerRecord caller = Parsed(kit::ParseCallInfo, file);
  Check(caller.DataBits == 7 || caller.DataBits == 8);
  const std::vector<std::string> board = dos::SplitLines(file);
  const std::size_t expected = board.size() > 29 ? board.size() : 29;
  const std::string written = kit::RewrittenCallInfo(file, caller, static_cast<int>(size % 500));
  Check(fuzz_checks::CrLfLineCount(written) == expected);

  fuzz_checks::ShapeHolds(kit::CallInfoProblem, file, written);

  const std::vector<std::string> lines = dos::SplitLines(written);
  fuzz_checks::OutsideSixteenBitsKept(board, lines, {9, 13, 22, 23, 24, 25, 26});
  const kit::CallerRecord again = Parsed(kit::ParseCallInfo, written);
  Check(again.SecurityLevel == caller.SecurityLevel &&
        again.UserRecordNumber == caller.UserRecordNumber);
  Check(again.CallInfoLine9 == caller.CallInfoLine9 &&
        again.CallInfoLine13 == caller.CallInfoLine13);
  Check(again.TimesOn == caller.TimesOn && again.PageLength == caller.PageLength);
  Check(again.CallInfoLine24 == caller.CallInfoLine24 &&
        again.FilesUploaded == caller.FilesUploaded);
  Check(again.FilesDownloaded == caller.FilesDownloaded && again.DataBits == caller.DataBits);
  // Cut to its 50 bytes, the list may end in padding that reads back as blanks.
  if (kit::LineOf(board, 12).find('"') == std::string_view::npos)
    Check(kit::TrimPadding(again.ConferenceList.view()) ==
          kit::TrimPadding(caller.ConferenceList.view()));
  Check(again.UserName == caller.UserName);
  return 0;
}
