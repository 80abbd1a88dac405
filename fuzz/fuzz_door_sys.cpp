// DOOR.SYS: any bytes, read and rewritten. The rewrite is always 31 lines ended by CR LF, and
// nothing of the board's is lost: read again it gives the same caller, the lines it keeps are
// the board's own, and a number too big for its field goes back as the board wrote it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/startup/drop_file_values.h"
#include "kit/startup/text_drop_files.h"
#include "platform/dos/files.h"

namespace {

// Every line ends in CR LF and no other CR or LF is in the text.
std::size_t CrLfLineCount(const std::string& file) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') __builtin_trap();
    if (file[i] != '\r') continue;
    if (i + 1 >= file.size() || file[i + 1] != '\n') __builtin_trap();
    ++lines;
    ++i;
  }
  if (!file.empty() && file.back() != '\n') __builtin_trap();
  return lines;
}

kit::CallerRecord Parsed(std::string_view file) {
  kit::CallerRecord caller;
  caller.DataBits = 8;
  kit::ParseDoorSys(file, caller);
  return caller;
}

void Same(bool same) {
  if (!same) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  kit::CallerRecord caller = Parsed(file);
  if (caller.UserName.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  const std::string written =
      kit::RewrittenDoorSys(file, caller, static_cast<int>(size % 2000) - 5);
  if (CrLfLineCount(written) != 31) __builtin_trap();

  const std::vector<std::string> board = dos::SplitLines(file);
  const std::vector<std::string> lines = dos::SplitLines(written);
  for (const std::size_t n : {1, 5, 23}) Same(lines[n - 1] == kit::LineOf(board, n));
  // Out of range for a 16-bit field: the board's line comes back whole.
  for (const std::size_t n : {16, 21, 24, 28, 29}) {
    const double number = kit::ValueNumber(kit::LineOf(board, n));
    if (number >= 32767.5 || number < -32768.5) Same(lines[n - 1] == kit::LineOf(board, n));
  }

  const kit::CallerRecord again = Parsed(written);
  Same(again.PortSpeed == caller.PortSpeed && again.ComPort == caller.ComPort);
  Same(again.DataBits == caller.DataBits && again.NodeNumber == caller.NodeNumber);
  Same(again.DisplayOn == caller.DisplayOn && again.PrinterOn == caller.PrinterOn);
  Same(again.PageBellOn == caller.PageBellOn && again.CallerAlarmOn == caller.CallerAlarmOn);
  Same(again.SecurityLevel == caller.SecurityLevel && again.TimesOn == caller.TimesOn);
  Same(again.PageLength == caller.PageLength && again.GraphicsMode == caller.GraphicsMode);
  Same(again.ConferenceNumber == caller.ConferenceNumber &&
       again.ConferenceList == caller.ConferenceList);
  Same(again.UserRecordNumber == caller.UserRecordNumber);
  Same(again.FilesUploaded == caller.FilesUploaded &&
       again.FilesDownloaded == caller.FilesDownloaded);
  // A name without quotes, commas and all, reads back as it was.
  if (kit::LineOf(board, 10).find('"') == std::string_view::npos)
    Same(again.UserName == caller.UserName);
  return 0;
}
