// DORINFOn.DEF: any bytes, read and rewritten. The rewrite is 12 lines ended by CR LF, then
// every line of the board's after the 12th; its first five and those after are the board's own,
// and a security level too big for its field goes back as the board wrote it. The seeds hold
// files of the other layouts too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/text_drop_file_checks.h"
#include "kit/drop_files/dor_info.h"
#include "kit/drop_files/drop_file_fields.h"
#include "platform/dos/files.h"

namespace {

using fuzz_checks::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  kit::CallerRecord caller = fuzz_checks::Parsed(kit::ParseDorInfo, file);
  Check(caller.FirstName.empty() ||
        (caller.FirstName.back() != ' ' && caller.FirstName.back() != '\0'));
  const std::string written = kit::RewrittenDorInfo(file, caller, 7);
  const std::vector<std::string> board = dos::SplitLines(file);
  Check(fuzz_checks::CrLfLineCount(written) == std::max<std::size_t>(board.size(), 12));
  fuzz_checks::ShapeHolds(kit::DorInfoProblem, file, written);
  const std::vector<std::string> lines = dos::SplitLines(written);
  for (std::size_t n = 0; n < 5; ++n) Check(lines[n] == (n < board.size() ? board[n] : ""));
  for (std::size_t n = 12; n < board.size(); ++n) Check(lines[n] == board[n]);
  const double level = kit::ValueNumber(kit::LineOf(board, 11));
  if (level >= 2147483647.5 || level < -2147483648.5) Check(lines[10] == kit::LineOf(board, 11));
  kit::CallerRecord again;
  kit::ParseDorInfo(written, again);
  Check(again.SecurityLevel == caller.SecurityLevel && again.GraphicsMode == caller.GraphicsMode);
  return 0;
}
