/*
 * Moves caller data between a fixed-size binary record at the start of the file and the caller
 * record, in two layouts with different offsets. Reading runs through ReadPcb, which checks the
 * file's shape before a Parse function takes the fields. Writing runs through WriteBackPcb, which
 * reads the file again and lets an Update function change its own fields in a copy, so the other
 * bytes go back as they stand in the file. Integers are stored low byte first and built byte by
 * byte, so the host's byte order and alignment do not matter.
 */
#include "kit/drop_files/pcboard_sys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kit/basics/number_text.h"
#include "kit/basics/time_accounting.h"
#include "kit/drop_files/drop_file_fields.h"
#include "kit/drop_files/drop_file_io.h"
#include "kit/drop_files/reader_begin_finish.h"

namespace kit {

namespace {

// A flag text at bytes 0-7 of the record: "-1", or a 0 with a blank or NUL before or after it.
bool IsFlagText(std::string_view two) {
  // Both bytes are indexed unchecked, so the caller must pass exactly two. "00" and two blanks are
  // refused.
  if (two == "-1") return true;
  const bool padding_first = two[0] == ' ' || two[0] == '\0';
  const bool padding_last = two[1] == ' ' || two[1] == '\0';
  return (padding_first && two[1] == '0') || (two[0] == '0' && padding_last);
}

// The record, padded with blanks when the file is short.
std::string RecordOf(std::string_view file) {
  std::string record(file.substr(0, kPcbRecordSize));
  record.resize(kPcbRecordSize, ' ');
  return record;
}

// The view points into record, which must outlive it.
std::string_view Bytes(const std::string& record, std::size_t first, std::size_t width) {
  return std::string_view(record).substr(first, width);
}

// Unsigned, because a signed char of 0x80 or above would spread its sign over the upper bits: the
// bytes F0 00 must give 240 in Int16At, not -16.
std::uint8_t ByteAt(const std::string& record, std::size_t at) {
  return static_cast<std::uint8_t>(record[at]);
}

std::int16_t Int16At(const std::string& record, std::size_t at) {
  return static_cast<std::int16_t>(ByteAt(record, at) | ByteAt(record, at + 1) << 8);
}

std::int32_t Int32At(const std::string& record, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{ByteAt(record, at + i)} << (8 * i);
  return static_cast<std::int32_t>(value);
}

float Float32At(const std::string& record, std::size_t at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(Int32At(record, at));
  // The bits are copied rather than converted: 0x3F800000 becomes 1.0, not 1065353216.
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutInt16(std::string& record, std::size_t at, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  record[at] = static_cast<char>(bits & 0xFF);
  record[at + 1] = static_cast<char>(bits >> 8);
}

void PutInt32(std::string& record, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) record[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void PutFloat32(std::string& record, std::size_t at, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutInt32(record, at, static_cast<std::int32_t>(bits));
}

int NumberTextAt(const std::string& record, std::size_t first, std::size_t width) {
  // LeadingNumber skips leading blanks and stops at the first character that is no part of a
  // number, so "2400 " gives 2400 and a field of blanks gives 0.
  return StoreAs<std::int32_t>(LeadingNumber(Bytes(record, first, width)));
}

// 115200 does not fit a five-byte rate field: boards write the first five digits or the last.
int FullRate(int rate) {
  constexpr int kCutRates[] = {11520, 15200};
  for (const int cut : kCutRates)
    if (rate == cut) return 115200;
  return rate;
}

// The four flag texts at bytes 0-7 and the sysop-next / exit-to-DOS letter at byte 8.
void ParseFlags(const std::string& record, CallerRecord& caller) {
  caller.DisplayOn = NumberTextAt(record, 0, 2);
  caller.PrinterOn = NumberTextAt(record, 2, 2);
  caller.PageBellOn = NumberTextAt(record, 4, 2);
  caller.CallerAlarmOn = NumberTextAt(record, 6, 2);
  // Any other letter leaves SysopNext and ExitToDos as they were before the parse.
  if (record[8] == 'N') caller.SysopNext = -1;
  if (record[8] == 'X') caller.ExitToDos = -1;
}

// "-1" or "0 ": the value's digits, left-aligned in two bytes.
void PutFlagText(std::string& record, std::size_t at, int flag) {
  std::string text = NumberDigits(flag, 16);
  // Exactly two bytes must replace two, or every field after them would shift.
  text.resize(2, ' ');
  record.replace(at, 2, text);
}

void PutFlags(std::string& record, const CallerRecord& caller) {
  PutFlagText(record, 4, caller.PageBellOn);
  PutFlagText(record, 6, caller.CallerAlarmOn);
  PutFlagText(record, 0, caller.DisplayOn);
  PutFlagText(record, 2, caller.PrinterOn);
}

// "X" wins when the board asked for both.
char SysopRequestLetter(const CallerRecord& caller) {
  char letter = ' ';
  if (caller.SysopNext == -1) letter = 'N';
  if (caller.ExitToDos == -1) letter = 'X';
  return letter;
}

std::string UserNameAt(const std::string& record, std::size_t first, std::size_t width) {
  return TrimPadding(Bytes(record, first, width));
}

// The record written over the start of the file; what follows it stays.
std::string WithRecord(std::string_view file, const std::string& record) {
  std::string updated = record;
  if (file.size() > kPcbRecordSize) updated.append(file.substr(kPcbRecordSize));
  return updated;
}

void ReadPcb(void (*parse)(std::string_view, CallerRecord&), const std::string& irq_override,
             const std::string& address_override) {
  BeginReader();
  // This call ends the program on a missing or misshapen file, so parse sees only a record that
  // passed PcbRecordProblem.
  const std::string file = ReadDropFileOrEnd(kPcboardSysShape);
  parse(file, Caller);
  FinishReader(irq_override, address_override);
}

void WriteBackPcb(std::string (*update)(std::string_view, const CallerRecord&)) {
  std::string file;
  // On false the sysop has already been told, and the file is left alone.
  if (!ReadDropFileForWriteBack(kPcboardSysShape, file)) return;
  ReplaceDropFile(update(file, Caller));
}

}  // namespace

void ParsePcb14(std::string_view file, CallerRecord& caller) {
  const std::string record = RecordOf(file);
  // Boards that pad with NUL leave one where the port digit's blank would be.
  const char port_digit = record[125] == '\0' ? ' ' : record[125];

  // The rate at bytes 13-17 counts first; the one at bytes 18-22 stands in when that reads as 0.
  int rate = NumberTextAt(record, 13, 5);
  if (rate == 0) rate = NumberTextAt(record, 18, 5);
  // An L at byte 18 gives 1 whatever rate was read, the same speed that a port of 0 or blank gets
  // below.
  caller.PortSpeed = record[18] == 'L' ? 1 : FullRate(rate);

  caller.Password = Bytes(record, 40, 12);
  caller.MemorizedMessage = Int32At(record, 121);
  caller.DownloadLimit = Int16At(record, 63);
  caller.UserRecordNumber = Int16At(record, 23);
  caller.ComPortName = std::string("COM") + port_digit + ":";
  caller.UserName = UserNameAt(record, 84, 25);

  caller.GraphicsMode = record[11] == 'Y' ? 1 : 0;
  // A 7 means no graphics and 7 data bits; any other character leaves DataBits untouched.
  if (record[11] == '7') {
    caller.GraphicsMode = 0;
    caller.DataBits = 7;
  }
  caller.TimeAllowed = Int16At(record, 109);

  caller.ComPort = DigitAt(caller.ComPortName, 3);
  // This must follow the rate and port assignments above, since it overrides both.
  if (caller.ComPortName == "COM0:" || caller.ComPortName == "COM :") {
    caller.PortSpeed = 1;
    caller.ComPort = 0;
  }

  ParseFlags(record, caller);
  caller.NodeNumber = ByteAt(record, 111);
  caller.ConferenceNumber = ByteAt(record, 65);
}

void ParsePcb12(std::string_view file, CallerRecord& caller) {
  const std::string record = RecordOf(file);
  caller.PortSpeed = record[10] == 'L' ? 1 : NumberTextAt(record, 10, 4);
  // The record holds no port, so DropFileType must be set before the parse; ComPort below then
  // follows from the name.
  if (caller.DropFileType == "PCB121") caller.ComPortName = "COM1:";
  if (caller.DropFileType == "PCB122") caller.ComPortName = "COM2:";
  caller.UserRecordNumber = Int16At(record, 70);
  caller.UserName = UserNameAt(record, 14, 27);
  // The two-byte graphics field carries its "Y" in the first byte.
  caller.GraphicsMode = record[56] == 'Y' ? 1 : 0;
  // The field holds seconds, and a started minute does not count: 119 seconds give 1. Without
  // trunc, StoreAs would round 1.98 up to 2.
  caller.TimeAllowed = StoreAs<int>(std::trunc(Float32At(record, 76) / 60));
  caller.ComPort = caller.ComPortName == "COM1:" ? 1 : 2;
  ParseFlags(record, caller);
}

std::string UpdatePcb14(std::string_view file, const CallerRecord& caller) {
  std::string record = RecordOf(file);
  const std::int16_t time_used_before = Int16At(record, 78);
  PutInt32(record, 121, caller.MemorizedMessage);
  PutFlags(record, caller);
  record[8] = SysopRequestLetter(caller);
  // The credit is added to the value now in the file, not to one kept from start-up. The sum is
  // made in double and then held to the field's range, so 32760 plus 10 is stored as 32767 instead
  // of wrapping.
  PutInt16(record, 78,
           StoreAs<std::int16_t>(static_cast<double>(time_used_before) + caller.TimeCredit));
  // The password must be 12 bytes long here, or the bytes after it would move.
  record.replace(40, 12, caller.Password.view());
  return WithRecord(file, record);
}

std::string UpdatePcb12(std::string_view file, const CallerRecord& caller) {
  std::string record = RecordOf(file);
  PutFlags(record, caller);
  record[8] = SysopRequestLetter(caller);
  record[9] = ' ';
  // The minutes left already hold every minute the door gave back or took.
  PutFloat32(record, 76, static_cast<float>(std::max(caller.MinutesLeft, 0)) * 60.0f);
  return WithRecord(file, record);
}

std::string PcbRecordProblem(std::string_view bytes) {
  // The size comes first because the checks below index bytes 0-8. A longer file passes, and
  // WithRecord keeps its tail.
  if (bytes.size() < kPcbRecordSize)
    return "expected a 128-byte record, found " + std::to_string(bytes.size()) + " bytes";
  for (std::size_t at = 0; at < 8; at += 2)
    if (!IsFlagText(bytes.substr(at, 2)))
      return "expected a 128-byte record beginning with four flags (-1 or 0)";
  // The explicit length of 4 puts NUL among the accepted characters, for boards that pad with it.
  if (std::string_view(" NX\0", 4).find(bytes[8]) == std::string_view::npos)
    return "expected a 128-byte record with N, X or a blank after its four flags";
  return "";
}

void ReadPcb14(const std::string& irq_override, const std::string& address_override) {
  ReadPcb(ParsePcb14, irq_override, address_override);
}

void ReadPcb12(const std::string& irq_override, const std::string& address_override) {
  ReadPcb(ParsePcb12, irq_override, address_override);
}

void WriteBackPcb14() { WriteBackPcb(UpdatePcb14); }

void WriteBackPcb12() {
  // UpdatePcb12 takes the time from Caller.MinutesLeft, so it is brought up to date before the
  // update runs: 25 minutes left go into the record as 1500 seconds, which ParsePcb12 reads as 25
  // again.
  Caller.MinutesLeft = std::max(ComputeMinutesLeft(), 0);
  WriteBackPcb(UpdatePcb12);
}

}  // namespace kit
