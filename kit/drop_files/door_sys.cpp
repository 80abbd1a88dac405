// DOOR.SYS: 31 lines, one value each, except line 11 (the city), read whole; the lines after
// them (a board of today writes 52) are the board's own and go back as they came.
#include "kit/drop_files/door_sys.h"

#include <cstdint>
#include <vector>

#include "kit/basics/time_accounting.h"
#include "kit/drop_files/drop_file_fields.h"
#include "kit/drop_files/drop_file_io.h"
#include "kit/drop_files/reader_begin_finish.h"
#include "platform/dos/files.h"

namespace kit {

namespace {

// Must match the number of lines RewrittenDoorSys puts out itself, since the board's lines from 32
// on are copied after it.
constexpr std::size_t kLastLineWritten = 31;
constexpr std::int32_t kLockedRate = 19200;

// Flags are -1 for on; 0 and any other value are written as N.
const char* YesNo(int flag) { return flag == -1 ? "Y" : "N"; }

}  // namespace

void ParseDoorSys(std::string_view file, CallerRecord& caller) {
  const std::vector<std::string> lines = dos::SplitLines(file);
  auto value = [&](std::size_t n) { return ValueText(LineOf(lines, n)); };
  auto text = [&](std::size_t n) { return LineText(LineOf(lines, n)); };
  auto number = [&](std::size_t n) { return ValueNumber(LineOf(lines, n)); };

  const std::string port = value(1);
  const auto rate = StoreAs<std::int32_t>(number(2));
  caller.DataBits = StoreAs<int>(number(3));
  caller.NodeNumber = StoreAs<int>(number(4));
  const bool locked = value(5) == "Y";
  // Only Y changes one of these four flags. Any other text leaves it as it was, so the record must
  // hold its starting values before the parse.
  if (value(6) == "Y") caller.DisplayOn = -1;
  if (value(7) == "Y") caller.PrinterOn = -1;
  if (value(8) == "Y") caller.PageBellOn = -1;
  if (value(9) == "Y") caller.CallerAlarmOn = -1;
  caller.UserName = text(10);
  caller.City = TrimPadding(LineOf(lines, 11));
  caller.HomePhone = text(12);
  caller.DataPhone = text(13);
  caller.Password = text(14);
  caller.SecurityLevel = StoreAs<std::int32_t>(number(15));
  caller.TimesOn = StoreAs<std::int16_t>(number(16));
  caller.LastDateOn = text(17);
  caller.TimeAllowed = StoreAs<int>(number(19));
  // Both "7E" and "NG" read as 0; the rewrite tells them apart again by DataBits.
  caller.GraphicsMode = value(20) == "GR" ? 1 : 0;
  caller.PageLength = StoreAs<std::int16_t>(number(21));
  caller.ExpertMode = text(22);
  caller.ConferenceList = text(23);
  caller.ConferenceNumber = StoreAs<std::int16_t>(number(24));
  caller.ExpirationDate = text(25);
  caller.UserRecordNumber = StoreAs<std::int32_t>(number(26));
  caller.Protocol = text(27);
  caller.FilesUploaded = StoreAs<std::int16_t>(number(28));
  caller.FilesDownloaded = StoreAs<std::int16_t>(number(29));
  // The total comes before the limit here, while CALLINFO.BBS has the limit first.
  caller.DownloadTotal = number(30);
  caller.DownloadLimit = number(31);

  // Position 3 counts from 0, so both "COM1:" and "COM1" give 1.
  caller.ComPort = DigitAt(port, 3);
  const bool local = port.substr(0, 4) == "COM0";
  if (local) {
    caller.PortSpeed = 1;
    caller.ComPort = 0;
  } else {
    caller.PortSpeed = locked ? kLockedRate : rate;
  }
}

std::string RewrittenDoorSys(std::string_view file, CallerRecord& caller, int minutes_left) {
  const std::vector<std::string> lines = dos::SplitLines(file);
  auto line = [&](std::size_t n) { return LineOf(lines, n); };
  // Read from the file because PortSpeed may be 1 for a local caller or 19200 for a locked port,
  // and neither is the rate the board wrote.
  const auto rate = StoreAs<std::int32_t>(ValueNumber(line(2)));
  caller.DataBits = StoreAs<int>(ValueNumber(line(3)));

  std::string out;
  PutText(out, line(1));
  PutWholeNumber(out, rate, line(2));
  PutWholeNumber(out, caller.DataBits, line(3));
  PutWholeNumber(out, caller.NodeNumber, line(4));
  PutText(out, line(5));
  PutText(out, YesNo(caller.DisplayOn));
  PutText(out, YesNo(caller.PrinterOn));
  PutText(out, YesNo(caller.PageBellOn));
  PutText(out, YesNo(caller.CallerAlarmOn));
  PutName(out, caller.UserName, line(10));
  PutText(out, caller.City.view());
  PutText(out, caller.HomePhone.view());
  PutText(out, caller.DataPhone.view());
  PutText(out, caller.Password.view());
  PutWholeNumber(out, caller.SecurityLevel, line(15));
  PutWholeNumber(out, caller.TimesOn, line(16));
  PutText(out, caller.LastDateOn.view());
  // Seconds, then minutes: 25 minutes left are written as 1500 and 25.
  PutNumber(out, minutes_left * 60.0);
  PutNumber(out, minutes_left);
  // Only a 7-bit line is "7E"; any other data bits count as 8.
  const char* graphics = caller.GraphicsMode == 1 ? "GR" : caller.DataBits == 7 ? "7E" : "NG";
  PutText(out, graphics);
  PutWholeNumber(out, caller.PageLength, line(21));
  PutText(out, caller.ExpertMode.view());
  // The conference list is the board's, as long as it is: no fixed width cuts it.
  PutText(out, line(23));
  PutWholeNumber(out, caller.ConferenceNumber, line(24));
  PutText(out, caller.ExpirationDate.view());
  PutWholeNumber(out, caller.UserRecordNumber, line(26));
  PutText(out, caller.Protocol.view());
  PutWholeNumber(out, caller.FilesUploaded, line(28));
  PutWholeNumber(out, caller.FilesDownloaded, line(29));
  PutNumber(out, caller.DownloadTotal);
  PutNumber(out, caller.DownloadLimit);
  PutLinesAfter(out, lines, kLastLineWritten);
  return out;
}

std::string DoorSysProblem(std::string_view bytes) {
  return LineChecks(bytes)
      .Count(31)
      .Port(1, "COM1:")
      .Numbers({4})
      .OneOf(6, {"Y", "N"}, "Y or N")
      .OneOf(7, {"Y", "N"}, "Y or N")
      .OneOf(8, {"Y", "N"}, "Y or N")
      .OneOf(9, {"Y", "N"}, "Y or N")
      .problem;
}

void ReadDoorSys(const std::string& irq_override, const std::string& address_override) {
  // Goes first because the parse sets the four flags only on Y and leaves the others to their
  // starting values.
  BeginReader();
  ParseDoorSys(ReadDropFileOrEnd(kDoorSysShape), Caller);
  FinishReader(irq_override, address_override);
}

void RewriteDoorSys() {
  std::string file;
  // The file is read again here since the rewrite needs its lines; if that fails, the write-back
  // is left out.
  if (!ReadDropFileForWriteBack(kDoorSysShape, file)) return;
  ReplaceDropFile(RewrittenDoorSys(file, Caller, ComputeMinutesLeft()));
}

}  // namespace kit
