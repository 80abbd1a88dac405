// DOOR.SYS: 31 lines, one value each, except line 11 (the city), read whole.
#include <cstdint>
#include <vector>

#include "kit/startup/drop_file_access.h"
#include "kit/startup/drop_file_values.h"
#include "kit/startup/reader_steps.h"
#include "kit/startup/text_drop_files.h"
#include "kit/supervision/time_accounting.h"
#include "platform/dos/files.h"

namespace kit {

namespace {

constexpr std::int32_t kLockedRate = 19200;

// Flags in the caller record are -1 for on, so any other value, 1 included, is written as N.
const char* YesNo(int flag) { return flag == -1 ? "Y" : "N"; }

}  // namespace

void ParseDoorSys(std::string_view file, CallerRecord& caller) {
  const std::vector<std::string> lines = dos::SplitLines(file);
  auto value = [&](std::size_t n) { return ValueText(LineOf(lines, n)); };
  auto number = [&](std::size_t n) { return ValueNumber(LineOf(lines, n)); };

  const std::string port = value(1);
  const auto rate = StoreAs<std::int32_t>(number(2));
  caller.DataBits = StoreAs<int>(number(3));
  caller.NodeNumber = StoreAs<int>(number(4));
  const bool locked = value(5) == "Y";
  // Only a Y stores anything here and in the next three; other text leaves the flag as the record
  // had it.
  if (value(6) == "Y") caller.DisplayOn = -1;
  if (value(7) == "Y") caller.PrinterOn = -1;
  if (value(8) == "Y") caller.PageBellOn = -1;
  if (value(9) == "Y") caller.CallerAlarmOn = -1;
  caller.UserName = value(10);
  caller.City = TrimPadding(LineOf(lines, 11));
  caller.HomePhone = value(12);
  caller.DataPhone = value(13);
  caller.Password = value(14);
  caller.SecurityLevel = StoreAs<std::int32_t>(number(15));
  caller.TimesOn = StoreAs<std::int16_t>(number(16));
  caller.LastDateOn = value(17);
  caller.TimeAllowed = StoreAs<int>(number(19));
  caller.GraphicsMode = value(20) == "GR" ? 1 : 0;
  caller.PageLength = StoreAs<std::int16_t>(number(21));
  caller.ExpertMode = value(22);
  caller.ConferenceList = value(23);
  caller.ConferenceNumber = StoreAs<std::int16_t>(number(24));
  caller.ExpirationDate = value(25);
  caller.UserRecordNumber = StoreAs<std::int32_t>(number(26));
  caller.Protocol = value(27);
  caller.FilesUploaded = StoreAs<std::int16_t>(number(28));
  caller.FilesDownloaded = StoreAs<std::int16_t>(number(29));
  caller.DownloadTotal = number(30);
  caller.DownloadLimit = number(31);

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
  const std::string port = ValueText(LineOf(lines, 1));
  const auto rate = StoreAs<std::int32_t>(ValueNumber(LineOf(lines, 2)));
  // Stored in the record, not just a local, because the graphics line below tests it too.
  caller.DataBits = StoreAs<int>(ValueNumber(LineOf(lines, 3)));
  const std::string locked = ValueText(LineOf(lines, 5));

  std::string out;
  PutText(out, port);
  PutNumber(out, rate);
  PutNumber(out, caller.DataBits);
  PutNumber(out, caller.NodeNumber);
  PutText(out, locked);
  PutText(out, YesNo(caller.DisplayOn));
  PutText(out, YesNo(caller.PrinterOn));
  PutText(out, YesNo(caller.PageBellOn));
  PutText(out, YesNo(caller.CallerAlarmOn));
  PutText(out, caller.UserName);
  PutText(out, caller.City.view());
  PutText(out, caller.HomePhone.view());
  PutText(out, caller.DataPhone.view());
  PutText(out, caller.Password.view());
  PutNumber(out, caller.SecurityLevel);
  PutNumber(out, caller.TimesOn);
  PutText(out, caller.LastDateOn.view());
  PutNumber(out, minutes_left * 60.0);
  PutNumber(out, minutes_left);
  // Only a 7-bit line is "7E"; any other data bits count as 8.
  const char* graphics = caller.GraphicsMode == 1 ? "GR" : caller.DataBits == 7 ? "7E" : "NG";
  PutText(out, graphics);
  PutNumber(out, caller.PageLength);
  PutText(out, caller.ExpertMode.view());
  PutText(out, caller.ConferenceList.view());
  PutNumber(out, caller.ConferenceNumber);
  PutText(out, caller.ExpirationDate.view());
  PutNumber(out, caller.UserRecordNumber);
  PutText(out, caller.Protocol.view());
  PutNumber(out, caller.FilesUploaded);
  PutNumber(out, caller.FilesDownloaded);
  PutNumber(out, caller.DownloadTotal);
  PutNumber(out, caller.DownloadLimit);
  return out;
}

void ReadDoorSys(const std::string& irq_override, const std::string& address_override) {
  BeginReader();
  ParseDoorSys(ReadDropFileOrEnd(kDoorSysShape), Caller);
  FinishReader(irq_override, address_override);
}

void RewriteDoorSys() {
  std::string file;
  // Without the existing file there is nothing to take the port lines from, so no replacement is
  // written.
  if (!ReadDropFileForWriteBack(kDoorSysShape, file)) return;
  ReplaceDropFile(RewrittenDoorSys(file, Caller, ComputeMinutesLeft()));
}

}  // namespace kit
