// CALLINFO.BBS: any bytes, read and rewritten. The rewrite writes 29 lines and then every line
// of the board's from 30 on, each ended by CR LF; read again it gives the same caller, and a
// number too big for its field goes back as the board wrote it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/startup/drop_file_values.h"
#include "kit/startup/text_drop_files.h"
#include "platform/dos/files.h"

namespace {

std::size_t CrLfLineCount(const std::string& file) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') __builtin_trap();
    if (file[i] != '\r') continue;
    if (i + 1 >= file.size() || file[i + 1] != '\n') __builtin_trap();
    ++lines;
    ++i;
  }
  return lines;
}

kit::CallerRecord Parsed(std::string_view file) {
  kit::CallerRecord caller;
  caller.DataBits = 8;
  kit::ParseCallInfo(file, caller);
  return caller;
}

void Same(bool same) {
  if (!same) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const kit::CallerRecord caller = Parsed(file);
  if (caller.DataBits != 7 && caller.DataBits != 8) __builtin_trap();
  const std::vector<std::string> board = dos::SplitLines(file);
  const std::size_t expected = board.size() > 29 ? board.size() : 29;
  const std::string written = kit::RewrittenCallInfo(file, caller, static_cast<int>(size % 500));
  if (CrLfLineCount(written) != expected) __builtin_trap();

  const std::vector<std::string> lines = dos::SplitLines(written);
  for (const std::size_t n : {9, 13, 22, 23, 24, 25, 26}) {  // the 16-bit fields
    const double number = kit::ValueNumber(kit::LineOf(board, n));
    if (number >= 32767.5 || number < -32768.5) Same(lines[n - 1] == kit::LineOf(board, n));
  }
  const kit::CallerRecord again = Parsed(written);
  Same(again.SecurityLevel == caller.SecurityLevel &&
       again.UserRecordNumber == caller.UserRecordNumber);
  Same(again.CallInfoLine9 == caller.CallInfoLine9 &&
       again.CallInfoLine13 == caller.CallInfoLine13);
  Same(again.TimesOn == caller.TimesOn && again.PageLength == caller.PageLength);
  Same(again.CallInfoLine24 == caller.CallInfoLine24 &&
       again.FilesUploaded == caller.FilesUploaded);
  Same(again.FilesDownloaded == caller.FilesDownloaded && again.DataBits == caller.DataBits);
  // Cut to its 50 bytes, the list may end in padding that reads back as blanks.
  if (kit::LineOf(board, 12).find('"') == std::string_view::npos)
    Same(kit::TrimPadding(again.ConferenceList.view()) ==
         kit::TrimPadding(caller.ConferenceList.view()));
  if (kit::LineOf(board, 1).find('"') == std::string_view::npos)
    Same(again.UserName == caller.UserName);
  return 0;
}
