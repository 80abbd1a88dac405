/*
 * Checks that PCBOARD.SYS images of the two layouts, PCB14 and PCB12, are parsed into a caller
 * record and merged back into the board's bytes. A builder lays fields at fixed offsets over a
 * filler. The parse tests read single fields of the result, while the update tests build the
 * expected file with the same builder and compare it whole, so a write to a wrong byte shows. The
 * last group works on real files through the global kit::Caller, where the path, and for PCB12 the
 * type, must be set before the reader or the write-back runs.
 */
#include "kit/drop_files/pcboard_sys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "kit/state/caller_record.h"
#include "tests/kit/drop_files/drop_file_fixture.h"

namespace {

// A PCB14 record of a remote caller on COM2 at 2400, with the bytes the kit does not use filled
// with a pattern so that a write-back that touches them shows.
struct Pcb {
  std::string bytes = std::string(kit::kPcbRecordSize, ' ');

  // Neighbouring bytes differ (byte 9 is 'j', byte 10 'k'), so a field copied one place off shows
  // as well as one overwritten.
  Pcb() {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  }
  // Replaces exactly as many bytes as the text has, so the caller pads to the field's width: "0 "
  // for a two-byte flag. Text that runs past the end would lengthen the record.
  Pcb& Put(std::size_t at, std::string_view text) {
    bytes.replace(at, text.size(), text);
    return *this;
  }
  // Low byte first. A negative value works too, as the mask keeps its two's complement bits: -2 is
  // stored as FE FF.
  Pcb& Int16(std::size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    return *this;
  }
  Pcb& Int32(std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }
  // The bits of the float are copied, not its value converted, and then go out low byte first like
  // any other 32-bit field.
  Pcb& Float32(std::size_t at, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Int32(at, bits);
  }
};

// Each byte is made unsigned before they are joined. A plain char of FE may be negative, and its
// sign bits would then flood the high byte. FE FF gives 0xFFFE, which the last cast turns into -2.
std::int16_t Int16At(std::string_view bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                   static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// Byte 6 holds its flag as " 0" while byte 2 has "0 ": both spellings have to read as 0, and the
// round trip below depends on the difference.
Pcb Pcb14() {
  Pcb pcb;
  pcb.Put(0, "-1").Put(2, "0 ").Put(4, "-1").Put(6, " 0").Put(8, " ").Put(11, "Y");
  pcb.Put(13, " 2400").Put(18, " 2400").Int16(23, 321).Put(40, "SECRET      ");
  pcb.Int16(63, 2048).Int16(78, 10).Put(84, "JOHN Q PUBLIC            ").Int16(109, 45);
  pcb.Int32(121, 123456).Put(125, "2");
  pcb.bytes[65] = 4;
  pcb.bytes[111] = 3;
  return pcb;
}

// The time is a float of seconds, one short of an hour, so that rounding up to 60 minutes would be
// noticed.
Pcb Pcb12() {
  Pcb pcb;
  pcb.Put(0, "0 ").Put(2, "-1").Put(4, "0 ").Put(6, "-1").Put(8, "N ").Put(10, "9600");
  pcb.Put(14, "JANE DOE                   ").Put(56, "Y ").Int16(70, 77).Float32(76, 3599);
  return pcb;
}

constexpr auto ParsedPcb14 = drop_file_test::ParsedBy<kit::ParsePcb14>;

// This layout's port follows from the type, COM1 for PCB121 and COM2 for PCB122, so the type has
// to be in the record before the parser runs.
kit::CallerRecord ParsedPcb12(std::string_view file, const char* type = "PCB121") {
  kit::CallerRecord caller;
  caller.DataBits = 8;
  caller.DropFileType = type;
  kit::ParsePcb12(file, caller);
  return caller;
}

// The bytes at which two files differ.
std::string Differences(std::string_view a, std::string_view b) {
  std::string where;
  // Runs to the end of the longer file, so a lost or added tail is listed too. The length tests
  // come first to keep both indexes in range.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) where += std::to_string(i) + " ";
  return where;
}

TEST(ParsePcb14, FieldsOfTheRecord) {
  const kit::CallerRecord caller = ParsedPcb14(Pcb14().bytes);
  EXPECT_EQ(caller.PortSpeed, 2400);
  EXPECT_EQ(caller.ComPortName, "COM2:");
  EXPECT_EQ(caller.ComPort, 2);
  EXPECT_EQ(caller.DataBits, 8);
  EXPECT_EQ(caller.GraphicsMode, 1);
  EXPECT_EQ(caller.UserRecordNumber, 321);
  // The password keeps the blanks that fill its twelve bytes, unlike the user name below, which is
  // trimmed.
  EXPECT_EQ(caller.Password.str(), "SECRET      ");
  EXPECT_EQ(caller.DownloadLimit, 2048);
  EXPECT_EQ(caller.ConferenceNumber, 4);
  EXPECT_EQ(caller.UserName, "JOHN Q PUBLIC");
  EXPECT_EQ(caller.TimeAllowed, 45);
  EXPECT_EQ(caller.NodeNumber, 3);
  EXPECT_EQ(caller.MemorizedMessage, 123456);
  EXPECT_EQ(caller.DisplayOn, -1);
  EXPECT_EQ(caller.PrinterOn, 0);
  EXPECT_EQ(caller.PageBellOn, -1);
  EXPECT_EQ(caller.CallerAlarmOn, 0);
  EXPECT_EQ(caller.SysopNext, 0);
  EXPECT_EQ(caller.ExitToDos, 0);
}

// A speed of 1 stands for a local call. A port digit of 0, blank or NUL gives it even when both
// rates are good, and so does a connect rate starting with "L". "Telne" is no number and no "L",
// so with a port rate of 0 the speed stays 0 and the port is still 3.
TEST(ParsePcb14, PortRateAndLocalCall) {
  struct Case {
    const char* port_rate;
    const char* connect_rate;
    char port_digit;
    int speed, com_port;
  } cases[] = {
      {"    0", " 2400", '1', 2400, 1},  // the connect rate when the port rate is 0
      {"19200", "L    ", '1', 1, 1},     // "L": local, whatever the port rate
      {"19200", "Local", '1', 1, 1},
      {" 9600", " 2400", '0', 1, 0},  // port digit 0 or blank: local
      {" 9600", " 2400", ' ', 1, 0},
      {" 9600", " 2400", '\0', 1, 0},      // NUL padding in place of the blank
      {"11520", "11520", '1', 115200, 1},  // 115200 cut to five bytes
      {"    0", "11520", '1', 115200, 1},
      {"15200", "    0", '1', 115200, 1},
      {"11500", "    0", '1', 11500, 1},  // no cut of 115200: for the port to judge
      {"    0", "Telne", '3', 0, 3},
  };
  for (const auto& c : cases) {
    Pcb pcb = Pcb14();
    pcb.Put(13, c.port_rate).Put(18, c.connect_rate);
    pcb.bytes[125] = c.port_digit;
    const kit::CallerRecord caller = ParsedPcb14(pcb.bytes);
    EXPECT_EQ(caller.PortSpeed, c.speed) << c.port_rate << "/" << c.connect_rate;
    // Shown as a number, because a NUL or a blank would be invisible in the failure message.
    EXPECT_EQ(caller.ComPort, c.com_port) << int{c.port_digit};
  }
}

// '7' does two things: graphics go off and the line drops to seven data bits. 'N' and NUL turn
// graphics off but leave eight.
TEST(ParsePcb14, GraphicsByteAndSevenBitCallers) {
  struct Case {
    char byte11;
    int graphics, data_bits;
  } cases[] = {{'Y', 1, 8}, {'7', 0, 7}, {'N', 0, 8}, {'\0', 0, 8}};
  for (const auto& c : cases) {
    Pcb pcb = Pcb14();
    pcb.bytes[11] = c.byte11;
    const kit::CallerRecord caller = ParsedPcb14(pcb.bytes);
    EXPECT_EQ(caller.GraphicsMode, c.graphics) << c.byte11;
    EXPECT_EQ(caller.DataBits, c.data_bits) << c.byte11;
  }
}

TEST(ParsePcb14, BinaryFieldsAndBoardRequests) {
  Pcb pcb = Pcb14();
  pcb.Int16(23, 40000).Put(8, "N");
  pcb.bytes[111] = '3';
  kit::CallerRecord caller = ParsedPcb14(pcb.bytes);
  EXPECT_EQ(caller.UserRecordNumber, 40000 - 65536);  // signed
  EXPECT_EQ(caller.NodeNumber, 51);                   // the byte's value, not a digit
  EXPECT_EQ(caller.SysopNext, -1);
  EXPECT_EQ(caller.ExitToDos, 0);

  // Byte 8 holds one request at a time, so putting "X" over "N" must also clear SysopNext in the
  // new record.
  pcb.Put(8, "X");
  caller = ParsedPcb14(pcb.bytes);
  EXPECT_EQ(caller.SysopNext, 0);
  EXPECT_EQ(caller.ExitToDos, -1);
}

TEST(ParsePcb14, NamePaddingAndShortFiles) {
  Pcb pcb = Pcb14();
  // The length is passed because a string built from the bare literal would end at the first NUL.
  // NULs and a blank are mixed, so trimming just one kind of padding would leave some behind.
  pcb.Put(84, std::string("JOHN Q PUBLIC\0\0 \0\0\0\0\0\0\0\0\0\0\0", 25));
  EXPECT_EQ(ParsedPcb14(pcb.bytes).UserName, "JOHN Q PUBLIC");

  // Cut after the name: the rest reads as blanks, so the port digit makes the call local.
  const kit::CallerRecord cut = ParsedPcb14(pcb.bytes.substr(0, 95));
  // The name starts at 84, so a file of 95 bytes holds its first 11 characters.
  EXPECT_EQ(cut.UserName, "JOHN Q PUBL");
  EXPECT_EQ(cut.PortSpeed, 1);
  // Two blanks read as a 16-bit number: 0x2020, or 8224 minutes.
  EXPECT_EQ(cut.TimeAllowed, 0x2020);
  const kit::CallerRecord empty = ParsedPcb14("");
  EXPECT_EQ(empty.UserName, "");
  EXPECT_EQ(empty.PortSpeed, 1);
}

TEST(ParsePcb12, FieldsOfTheRecord) {
  const kit::CallerRecord caller = ParsedPcb12(Pcb12().bytes);
  EXPECT_EQ(caller.PortSpeed, 9600);
  EXPECT_EQ(caller.ComPortName, "COM1:");
  EXPECT_EQ(caller.ComPort, 1);
  EXPECT_EQ(caller.UserName, "JANE DOE");
  EXPECT_EQ(caller.GraphicsMode, 1);
  EXPECT_EQ(caller.UserRecordNumber, 77);
  EXPECT_EQ(caller.TimeAllowed, 59);  // 3599 seconds, fraction dropped
  EXPECT_EQ(caller.NodeNumber, 0);
  EXPECT_EQ(caller.DisplayOn, 0);
  EXPECT_EQ(caller.PrinterOn, -1);
  EXPECT_EQ(caller.CallerAlarmOn, -1);
  EXPECT_EQ(caller.SysopNext, -1);

  EXPECT_EQ(ParsedPcb12(Pcb12().bytes, "PCB122").ComPort, 2);
  EXPECT_EQ(ParsedPcb12(Pcb12().Put(10, "LOCA").bytes).PortSpeed, 1);
  EXPECT_EQ(ParsedPcb12(Pcb12().Put(56, "N ").bytes).GraphicsMode, 0);
  EXPECT_EQ(ParsedPcb12(Pcb12().Put(56, "YY").bytes).GraphicsMode, 1);
}

// Converting a NaN or an infinity to int is undefined in C++, so these need an answer of their
// own: 0 and the largest int. -90 seconds is -1.5 minutes, cut towards zero to -1.
TEST(ParsePcb12, TimeThatIsNoNumberOfSeconds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = std::numeric_limits<float>::infinity();
  EXPECT_EQ(ParsedPcb12(Pcb12().Float32(76, nan).bytes).TimeAllowed, 0);
  EXPECT_EQ(ParsedPcb12(Pcb12().Float32(76, huge).bytes).TimeAllowed,
            std::numeric_limits<int>::max());
  EXPECT_EQ(ParsedPcb12(Pcb12().Float32(76, -90).bytes).TimeAllowed, -1);
}

// The writer has one spelling for a cleared flag, "0 ", so the flag that came as " 0" changes its
// two bytes though its value is the same.
TEST(UpdatePcb14, RoundTripChangesNothing) {
  const std::string board = Pcb14().bytes;
  EXPECT_EQ(Differences(kit::UpdatePcb14(board, ParsedPcb14(board)), board),
            "6 7 ");  // " 0" -> "0 "
}

TEST(UpdatePcb14, WritesTheNamedFieldsOnly) {
  Pcb board = Pcb14();
  board.bytes += "sixteen more....";  // the 144-byte file of newer boards
  kit::CallerRecord caller = ParsedPcb14(board.bytes);
  caller.DisplayOn = 0;
  caller.PrinterOn = -1;
  caller.PageBellOn = 0;
  caller.CallerAlarmOn = -1;
  caller.SysopNext = -1;
  caller.ExitToDos = -1;
  caller.TimeCredit = 7;
  caller.Password = "NEWPASS";
  caller.MemorizedMessage = -2;

  Pcb expected = board;
  // Four two-byte flags and then the request byte. Both requests are set, and "X" wins over "N".
  // The credit is added to the board's own figure, 10 + 7 = 17, and the short password is padded
  // to twelve bytes.
  expected.Put(0, "0 -10 -1X").Int16(78, 17).Put(40, "NEWPASS     ").Int32(121, -2);
  const std::string written = kit::UpdatePcb14(board.bytes, caller);
  EXPECT_EQ(written, expected.bytes) << Differences(written, expected.bytes);
  // The request takes one byte in this layout; the next one is not the kit's to change.
  EXPECT_EQ(written[9], board.bytes[9]);

  caller.SysopNext = 0;
  caller.ExitToDos = 0;
  // The update starts from the board's original bytes again, so the sum is 10 - 12 = -2 and not 17
  // - 12.
  caller.TimeCredit = -12;
  const std::string later = kit::UpdatePcb14(board.bytes, caller);
  EXPECT_EQ(later[8], ' ');
  EXPECT_EQ(Int16At(later, 78), -2);
}

TEST(UpdatePcb14, ShortFileBecomesAFullRecord) {
  kit::CallerRecord caller = ParsedPcb14("-1");
  const std::string written = kit::UpdatePcb14("-1", caller);
  ASSERT_EQ(written.size(), kit::kPcbRecordSize);
  // The three flags missing from the file read as 0 and are written out as "0 ", followed by a
  // blank for no request.
  EXPECT_EQ(written.substr(0, 9), "-10 0 0  ");
  EXPECT_EQ(Int16At(written, 78), 0x2020);  // the blanks it read, plus no credit
}

TEST(UpdatePcb12, FlagsRequestAndSecondsLeft) {
  const Pcb board = Pcb12();
  kit::CallerRecord caller = ParsedPcb12(board.bytes);
  caller.MinutesLeft = 59;  // nothing changed but the time
  // 59 minutes go back as 59 * 60 = 3540 seconds, so the odd 59 seconds of the original 3599 are
  // lost.
  EXPECT_EQ(kit::UpdatePcb12(board.bytes, caller), Pcb(board).Float32(76, 3540).bytes);

  caller.ExitToDos = -1;
  caller.MinutesLeft = 25;
  caller.TimeCredit = 5;  // already inside the minutes left
  Pcb expected = board;
  // SysopNext is still set from the parse, and "X" wins here too, but this layout's request fills
  // two bytes. The time is 25 * 60 = 1500; adding the credit again would give 1800.
  expected.Put(8, "X ").Float32(76, 1500);
  EXPECT_EQ(kit::UpdatePcb12(board.bytes, caller), expected.bytes);

  caller.ExitToDos = 0;
  caller.SysopNext = 0;
  caller.MinutesLeft = -3;
  expected.Put(8, "  ").Float32(76, 0);
  EXPECT_EQ(kit::UpdatePcb12(board.bytes, caller), expected.bytes);
}

using PcboardSysFile = drop_file_test::DropFileTest;

TEST_F(PcboardSysFile, LocalCallReadAndWrittenBackAtExit) {
  Pcb board = Pcb14();
  // Port digit 0 makes the call local, so no port is needed. The flag gets the writer's own
  // spelling, which leaves the credit as the one expected difference.
  board.Put(125, "0").Put(6, "0 ");
  board.bytes += std::string("\0\0\0\0tail bytes..", 16);
  WriteFile("pcboard.sys", board.bytes);
  kit::Caller.DropFilePath = "PCBOARD.SYS";
  ASSERT_EQ(Run([] { kit::ReadPcb14("", ""); }), std::nullopt);
  EXPECT_EQ(kit::Caller.PortSpeed, 1);
  EXPECT_EQ(kit::Caller.FirstName, "JOHN");
  // Minutes since midnight: the clock stands at 10:00 and the caller has 45 minutes.
  EXPECT_EQ(kit::Caller.TimeOutMinute, 10 * 60 + 45);

  kit::Caller.TimeCredit = 3;
  kit::WriteBackPcb14();
  EXPECT_EQ(ReadBack("pcboard.sys"), Pcb(board).Int16(78, 13).bytes);
}

TEST_F(PcboardSysFile, Pcb12WriteBackCountsTheMinutesLeftNow) {
  WriteFile("PCBOARD.SYS", Pcb12().Put(10, "L   ").bytes);
  kit::Caller.DropFilePath = "PCBOARD.SYS";
  kit::Caller.DropFileType = "PCB122";
  ASSERT_EQ(Run([] { kit::ReadPcb12("", ""); }), std::nullopt);
  EXPECT_EQ(kit::Caller.ComPortName, "COM2:");
  clock_.Set(10, 20);
  kit::WriteBackPcb12();
  // The 3599 seconds read at 10:00 allow 59 minutes, to 10:59, so 39 are left at 10:20.
  EXPECT_EQ(kit::Caller.MinutesLeft, 39);
  EXPECT_EQ(ReadBack("PCBOARD.SYS"), Pcb12().Put(10, "L   ").Float32(76, 39 * 60).bytes);

  clock_.Set(11, 30);  // time ran out: nothing negative reaches the board
  kit::WriteBackPcb12();
  EXPECT_EQ(kit::Caller.MinutesLeft, 0);
}

TEST_F(PcboardSysFile, FailedWriteBackKeepsTheBoardsFileAndSaysSo) {
  const std::string board = Pcb14().Put(125, " ").bytes;
  WriteFile("PCBOARD.SYS", board);
  kit::Caller.DropFilePath = "PCBOARD.SYS";
  ASSERT_EQ(Run([] { kit::ReadPcb14("", ""); }), std::nullopt);
  kit::Caller.TimeCredit = 9;
  // The file is read before the disk fills up, so the write-back is the step that fails. A write
  // cut short must not leave a partial record in place of the old one.
  RunOnFullDisk([] { kit::WriteBackPcb14(); }, 64);
  EXPECT_EQ(ReadBack("PCBOARD.SYS"), board);
  EXPECT_EQ(Shown(1), "Could not write back ( PCBOARD.SYS )!");
  EXPECT_EQ(Attribute(1, 1), 12);
}

// No reader runs first: a missing file counts as blanks, and a full record is made from the
// caller's fields.
TEST_F(PcboardSysFile, WriteBackCreatesAMissingFile) {
  kit::Caller.DropFilePath = "PCBOARD.SYS";
  kit::Caller.Password = "PW";
  kit::WriteBackPcb14();
  const std::string written = ReadBack("PCBOARD.SYS");
  ASSERT_EQ(written.size(), kit::kPcbRecordSize);
  EXPECT_EQ(written.substr(40, 12), "PW          ");
}

}  // namespace
