// DORINFOn.DEF: 12 lines; the board's name, the sysop, the port and the rate line are read
// whole and go back exactly as the board wrote them, and so do the lines after the 12th.
#include "kit/drop_files/dor_info.h"

#include <cstdint>
#include <vector>

#include "kit/basics/time_accounting.h"
#include "kit/drop_files/drop_file_fields.h"
#include "kit/drop_files/drop_file_io.h"
#include "kit/drop_files/reader_begin_finish.h"
#include "platform/dos/files.h"

namespace kit {

namespace {

constexpr std::size_t kLinesKept = 8;  // lines 1-8 go back as read
constexpr std::size_t kLastLineWritten = 12;
// In "2400 BAUD,N,8,1" the data bits stand 8 places after the blank that ends the rate.
constexpr std::size_t kDataBitsAfterBlank = 8;

// Line 5: the rate before the first blank and, where the line goes on that far, the data bits.
// A line of the rate alone ("57600") keeps 8 data bits.
void ParseRateLine(std::string_view line, CallerRecord& caller) {
  const std::size_t blank = line.find(' ');
  caller.PortSpeed = StoreAs<std::int32_t>(LeadingNumber(line.substr(0, blank)));
  if (blank == std::string_view::npos) return;
  const std::size_t bits_at = blank + kDataBitsAfterBlank;
  if (bits_at < line.size()) caller.DataBits = DigitAt(line, bits_at);
}

std::string UserNameOf(const std::string& first, const std::string& last) {
  return last.empty() ? first : first + " " + last;
}

}  // namespace

void ParseDorInfo(std::string_view file, CallerRecord& caller) {
  const std::vector<std::string> lines = dos::SplitLines(file);
  ParseRateLine(LineOf(lines, 5), caller);
  caller.ComPort = DigitAt(LineOf(lines, 4), 3);
  if (caller.PortSpeed == 0) {
    caller.PortSpeed = 1;
    caller.ComPort = 0;
  }
  // The names lose the blanks and NUL bytes some boards pad them with.
  caller.FirstName = TrimPadding(LineOf(lines, 7));
  caller.UserName = UserNameOf(caller.FirstName, TrimPadding(LineOf(lines, 8)));
  caller.City = TrimPadding(LineOf(lines, 9));
  caller.GraphicsMode = StoreAs<int>(ValueNumber(LineOf(lines, 10)));
  caller.SecurityLevel = StoreAs<std::int32_t>(ValueNumber(LineOf(lines, 11)));
  caller.TimeAllowed = StoreAs<int>(ValueNumber(LineOf(lines, 12)));
  caller.PageBellOn = 0;
  caller.CallerAlarmOn = 0;
  caller.NodeNumber = 1;
}

std::string RewrittenDorInfo(std::string_view file, CallerRecord& caller, int minutes_left) {
  const std::vector<std::string> lines = dos::SplitLines(file);
  caller.FirstName = TrimPadding(LineOf(lines, 7));
  caller.GraphicsMode = StoreAs<int>(ValueNumber(LineOf(lines, 10)));

  std::string out;
  for (std::size_t n = 1; n <= kLinesKept; ++n) {
    if (n == 6)
      PutNumber(out, ValueNumber(LineOf(lines, 6)));
    else
      PutText(out, LineOf(lines, n));
  }
  PutText(out, caller.City.view());
  PutWholeNumber(out, caller.GraphicsMode, LineOf(lines, 10));
  PutWholeNumber(out, caller.SecurityLevel, LineOf(lines, 11));
  PutNumber(out, minutes_left);
  PutLinesAfter(out, lines, kLastLineWritten);
  return out;
}

std::string DorInfoProblem(std::string_view bytes) {
  // The reader takes the rate from before the rate line's first blank.
  return LineChecks(bytes)
      .Count(12)
      .Port(4, "COM1")
      .BeginsWithDigit(5, "the rate (38400 BAUD,N,8,1 or 38400)")
      .Numbers({10, 11, 12})
      .problem;
}

void ReadDorInfo(const std::string& irq_override, const std::string& address_override) {
  BeginReader();
  ParseDorInfo(ReadDropFileOrEnd(kDorInfoShape), Caller);
  FinishReader(irq_override, address_override, false);
}

void RewriteDorInfo() {
  std::string file;
  if (!ReadDropFileForWriteBack(kDorInfoShape, file)) return;
  ReplaceDropFile(RewrittenDorInfo(file, Caller, ComputeMinutesLeft()));
}

}  // namespace kit
