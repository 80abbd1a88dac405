// DOOR32.SYS line by line: comm type, comm or socket handle, rate, the board's name and
// version, the caller's record number, real name, handle (alias), security level, minutes left,
// emulation, node number.
#include "kit/drop_files/door32_sys.h"

#include <cstdint>
#include <vector>

#include "kit/basics/text_edits.h"
#include "kit/drop_files/drop_file_fields.h"
#include "kit/drop_files/drop_file_io.h"
#include "kit/drop_files/reader_begin_finish.h"
#include "kit/state/host_services.h"
#include "kit/terminal/output.h"
#include "platform/dos/files.h"
#include "platform/dos/program.h"

namespace kit {

namespace {

constexpr int kLocal = 0;
constexpr int kSerial = 1;
// The port a DOOR32.SYS caller is on: the file names no COM port, only the line itself.
constexpr int kDoor32Port = 1;
// A socket or a line set up by the sysop runs at no rate of its own; boards that know none
// write 0, and the port then opens at the driver's fastest plain rate.
constexpr std::int32_t kRateOfNoRate = 38400;

// Emulation 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 MaxGraphics: RIP and MaxGraphics terminals
// show ANSI; a code the file should not hold gets plain text, which every terminal shows.
int GraphicsOf(int emulation) {
  switch (emulation) {
    case 1:
    case 3:
    case 4:
      return 1;
    case 2:
      return 2;
    default:
      return 0;
  }
}

std::string TextOf(std::string_view line) { return TrimBlanks(TrimPadding(line)); }

}  // namespace

Door32Line ParseDoor32Sys(std::string_view file, CallerRecord& caller) {
  const std::vector<std::string> lines = dos::SplitLines(file);
  auto number = [&](std::size_t n) { return LeadingNumber(LineOf(lines, n)); };

  Door32Line line;
  line.CommType = StoreAs<int>(number(1));
  line.Handle = StoreAs<int>(number(2));
  line.Rate = StoreAs<std::int32_t>(number(3));
  line.RawSocket = TextOf(LineOf(lines, 4)).starts_with("Synchronet");
  caller.UserRecordNumber = StoreAs<std::int32_t>(number(5));
  // Names are whole lines: a comma is part of a name here.
  const std::string real_name = TextOf(LineOf(lines, 6));
  caller.UserName = real_name.empty() ? TextOf(LineOf(lines, 7)) : real_name;
  caller.SecurityLevel = StoreAs<std::int32_t>(number(8));
  caller.TimeAllowed = StoreAs<int>(number(9));
  caller.GraphicsMode = GraphicsOf(StoreAs<int>(number(10)));
  // A board of one line may leave the node out; it is then node 1, as the readers of the
  // files without a node line have it.
  caller.NodeNumber = TextOf(LineOf(lines, 11)).empty() ? 1 : StoreAs<int>(number(11));
  caller.PageBellOn = 0;
  caller.CallerAlarmOn = 0;

  if (line.CommType == kLocal) {
    caller.PortSpeed = 1;
    caller.ComPort = 0;
  } else {
    caller.PortSpeed = line.Rate;
    caller.ComPort = kDoor32Port;
  }
  return line;
}

std::string Door32SysProblem(std::string_view bytes) {
  return LineChecks(bytes)
      .Count(10)
      .OneOf(1, {"0", "1", "2"}, "the comm type 0, 1 or 2")
      .Numbers({2, 3})
      .problem;
}

void ReadDoor32Sys(const std::string& irq_override, const std::string& address_override) {
  BeginReader();
  const Door32Line line = ParseDoor32Sys(ReadDropFileOrEnd(kDoor32SysShape), Caller);
  // A line the sysop set for the port wins over what the file says: over its handle, and over
  // comm type 0, which boards also write for a remote caller they hand over on standard input
  // and output, or at a handle they leave open.
  const bool line_set = Host.LineSet && Host.LineSet(kDoor32Port);
  if (line.CommType == kLocal && line_set) {
    Caller.PortSpeed = line.Rate;
    Caller.ComPort = kDoor32Port;
  }
  if (!LocalMode()) {
    bool has_line = line_set;
    std::string error;
    if (!has_line && Host.AttachInheritedLine)
      has_line = Host.AttachInheritedLine(Caller.ComPort, line.Handle, line.CommType == kSerial,
                                          !line.RawSocket, error);
    if (Caller.PortSpeed == 0) {
      // Boards write a rate of 0 for a caller at the board's own keyboard.
      if (has_line) {
        Caller.PortSpeed = kRateOfNoRate;
      } else {
        Caller.PortSpeed = 1;
        Caller.ComPort = 0;
      }
    } else if (!error.empty()) {
      LocalNotice("Caller's line in ( " + Caller.DropFilePath + " ): " + error);
      dos::EndProgram(0);
    }
  }
  FinishReader(irq_override, address_override);
}

}  // namespace kit
