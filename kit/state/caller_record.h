#pragma once

#include <cstdint>
#include <string>

#include "kit/state/fixed_text.h"

namespace kit {

// The kit's one description of the caller and of this run. Whole-number fields are integers,
// the board's float64 fields stay double, flags hold -1 (on) or 0 (off).
struct CallerRecord {
  // The caller's account, as the board reported it.
  FixedText<24> City;
  FixedText<12> Password;
  FixedText<13> DataPhone;
  FixedText<13> HomePhone;
  FixedText<20> LastDateOn;
  FixedText<5> LastTimeOn;
  FixedText<1> ExpertMode;
  FixedText<5> Protocol;
  FixedText<10> CallInfoLine21;
  std::int32_t SecurityLevel = 0;
  std::int16_t TimesOn = 0;
  std::int16_t PageLength = 0;
  std::int16_t FilesUploaded = 0;
  std::int16_t FilesDownloaded = 0;
  double BytesLeft = 0;
  std::int16_t CallInfoLine9 = 0;
  FixedText<20> ExpDate;
  FixedText<50> ConferenceList;
  double DownloadTotal = 0;
  double UploadTotal = 0;
  FixedText<5> CallTime;
  std::int16_t ConferenceNumber = 0;
  std::int32_t MemorizedMessage = 0;
  std::int16_t CallInfoLine13 = 0;
  double CallInfoLine14 = 0;
  std::int16_t CallInfoLine24 = 0;
  double DownloadLimit = 0;
  FixedText<10> ExpirationDate;

  // The caller's identity, the connection and the run.
  std::string UserName;
  std::string FirstName;
  std::int32_t UserRecordNumber = 0;
  int NodeNumber = 0;
  std::string DropFilePath;
  std::string DropFileType;
  std::string BoardName;
  std::string SysopFirstName;
  std::string SysopLastName;
  std::string SysopName;
  std::int32_t PortSpeed = 0;  // 1: local, no serial port
  int ComPort = 0;
  std::string ComPortName;
  int DataBits = 0;
  int GraphicsMode = 0;  // 0 plain, 1 ANSI, 2 AVATAR
  int TimeAllowed = 0;
  int TimeOutMinute = 0;
  int MinutesLeft = 0;
  int TimeCredit = 0;
  std::string DoorStartTime;
  int DisplayOn = 0;
  int PrinterOn = 0;
  int PageBellOn = 0;
  int CallerAlarmOn = 0;
  int SysopNext = 0;
  int ExitToDos = 0;
};

extern CallerRecord Caller;

inline bool LocalMode() { return Caller.PortSpeed == 1; }

}  // namespace kit
