// CALLINFO.BBS: one value a line, except line 3 (the city), read whole; lines from 30 on are
// the board's own and go back as they came.
#include "kit/drop_files/call_info.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "kit/basics/number_text.h"
#include "kit/basics/time_accounting.h"
#include "kit/drop_files/drop_file_fields.h"
#include "kit/drop_files/drop_file_io.h"
#include "kit/drop_files/reader_begin_finish.h"
#include "platform/dos/files.h"

namespace kit {

namespace {

// Must equal the number of lines RewrittenCallInfo puts out one by one; the copy of the board's
// own lines starts after it, so a wrong count would drop or double a line.
constexpr std::size_t kLastLineWritten = 29;

// Line 2's speed code; 0 for a code it does not know.
std::int32_t RateOfSpeedCode(double code) {
  // The code is the index: 0 is 2400, 3 is 9600. The comparison is made on doubles, so 1.5 or -1
  // matches no entry and gives 0.
  constexpr std::int32_t kRates[] = {2400, 300, 1200, 9600, 19200, 38400};
  for (std::size_t i = 0; i < std::size(kRates); ++i)
    if (code == static_cast<double>(i)) return kRates[i];
  return 0;
}

}  // namespace

void ParseCallInfo(std::string_view file, CallerRecord& caller) {
  const std::vector<std::string> lines = dos::SplitLines(file);
  auto value = [&](std::size_t n) { return ValueText(LineOf(lines, n)); };
  auto text = [&](std::size_t n) { return LineText(LineOf(lines, n)); };
  auto number = [&](std::size_t n) { return ValueNumber(LineOf(lines, n)); };

  caller.UserName = text(1);
  const std::int32_t rate = RateOfSpeedCode(number(2));
  caller.City = TrimPadding(LineOf(lines, 3));
  caller.SecurityLevel = StoreAs<std::int32_t>(number(4));
  caller.TimeAllowed = StoreAs<int>(number(5));
  // Any word but COLOR counts as no graphics and is written back as MONO.
  caller.GraphicsMode = value(6) == "COLOR" ? 1 : 0;
  caller.Password = text(7);
  caller.UserRecordNumber = StoreAs<std::int32_t>(number(8));
  caller.CallInfoLine9 = StoreAs<std::int16_t>(number(9));
  caller.CallTime = text(10);
  caller.ConferenceList = text(12);
  caller.CallInfoLine13 = StoreAs<std::int16_t>(number(13));
  caller.CallInfoLine14 = number(14);
  caller.DownloadLimit = number(15);
  caller.DownloadTotal = number(16);
  caller.HomePhone = text(17);
  caller.LastDateOn = text(18);
  // Any word but NOVICE makes an expert, so the write-back puts EXPERT there.
  caller.ExpertMode = value(19) == "NOVICE" ? "N" : "Y";
  caller.Protocol = text(20);
  caller.CallInfoLine21 = text(21);
  caller.TimesOn = StoreAs<std::int16_t>(number(22));
  caller.PageLength = StoreAs<std::int16_t>(number(23));
  caller.CallInfoLine24 = StoreAs<std::int16_t>(number(24));
  caller.FilesUploaded = StoreAs<std::int16_t>(number(25));
  caller.FilesDownloaded = StoreAs<std::int16_t>(number(26));
  caller.DataBits = value(27) == "7" ? 7 : 8;

  // An unknown speed code leaves PortSpeed as it was before the parse.
  if (rate != 0) caller.PortSpeed = rate;
  const std::string port = value(29);
  // The port number is the last character, so "COM2" gives 2. The test for empty comes first
  // because size() - 1 would wrap round to a huge position.
  caller.ComPort = port.empty() ? 0 : DigitAt(port, port.size() - 1);
  if (value(28) == "LOCAL") {
    // Speed 1 with port 0 marks a local caller; the rewrite looks at PortSpeed == 1 to write LOCAL
    // again.
    caller.PortSpeed = 1;
    caller.ComPort = 0;
  }
  // The layout has no lines for these three, so they get fixed values instead of keeping what the
  // record held.
  caller.PageBellOn = 0;
  caller.CallerAlarmOn = 0;
  caller.NodeNumber = 1;
}

std::string RewrittenCallInfo(std::string_view file, const CallerRecord& caller, int minutes_left) {
  const std::vector<std::string> lines = dos::SplitLines(file);
  auto line = [&](std::size_t n) { return LineOf(lines, n); };
  std::string out;
  PutName(out, caller.UserName, line(1));
  PutNumber(out, ValueNumber(line(2)));
  PutText(out, caller.City.view());
  PutWholeNumber(out, caller.SecurityLevel, line(4));
  // Stands on the line TimeAllowed is read from, so the next door to read the file gets the time
  // left as its allowance.
  PutNumber(out, minutes_left);
  PutText(out, caller.GraphicsMode == 1 ? "COLOR" : "MONO");
  PutText(out, caller.Password.view());
  PutWholeNumber(out, caller.UserRecordNumber, line(8));
  PutWholeNumber(out, caller.CallInfoLine9, line(9));
  PutText(out, caller.CallTime.view());
  PutText(out, line(11));
  PutText(out, caller.ConferenceList.view());
  PutWholeNumber(out, caller.CallInfoLine13, line(13));
  PutNumber(out, caller.CallInfoLine14);
  PutNumber(out, caller.DownloadLimit);
  PutNumber(out, caller.DownloadTotal);
  PutText(out, caller.HomePhone.view());
  PutText(out, caller.LastDateOn.view());
  PutText(out, caller.ExpertMode.view() == "N" ? "NOVICE" : "EXPERT");
  PutText(out, caller.Protocol.view());
  PutText(out, caller.CallInfoLine21.view());
  PutWholeNumber(out, caller.TimesOn, line(22));
  PutWholeNumber(out, caller.PageLength, line(23));
  PutWholeNumber(out, caller.CallInfoLine24, line(24));
  PutWholeNumber(out, caller.FilesUploaded, line(25));
  PutWholeNumber(out, caller.FilesDownloaded, line(26));
  PutText(out, NumberText(caller.DataBits, 16));
  PutText(out, caller.PortSpeed == 1 ? "LOCAL" : "REMOTE");
  PutText(out, line(29));
  PutLinesAfter(out, lines, kLastLineWritten);
  return out;
}

std::string CallInfoProblem(std::string_view bytes) {
  return LineChecks(bytes)
      .Count(29)
      .Numbers({4})
      .OneOf(6, {"COLOR", "MONO"}, "COLOR or MONO")
      .OneOf(28, {"LOCAL", "REMOTE"}, "LOCAL or REMOTE")
      .problem;
}

// BeginReader has to come before the parse, which leaves some fields untouched and so relies on
// their starting values.
void ReadCallInfo(const std::string& irq_override, const std::string& address_override) {
  BeginReader();
  ParseCallInfo(ReadDropFileOrEnd(kCallInfoShape), Caller);
  FinishReader(irq_override, address_override);
}

void RewriteCallInfo() {
  std::string file;
  // Without a current file to take the board's lines from, nothing is written.
  if (!ReadDropFileForWriteBack(kCallInfoShape, file)) return;
  // The minutes are counted afresh at this moment; Caller.MinutesLeft may be older.
  ReplaceDropFile(RewrittenCallInfo(file, Caller, ComputeMinutesLeft()));
}

}  // namespace kit
