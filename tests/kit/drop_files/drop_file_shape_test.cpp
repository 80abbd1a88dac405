// A file that does not have the shape of the layout chosen for it is refused at start-up and
// never written into at exit: the board's file stays byte for byte as it was. Every file a real
// board wrote passes its own layout's check and fails every other's.
#include "kit/drop_files/drop_file_shape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kit/drop_files/call_info.h"
#include "kit/drop_files/door32_sys.h"
#include "kit/drop_files/door_sys.h"
#include "kit/drop_files/dor_info.h"
#include "kit/drop_files/pcboard_sys.h"
#include "kit/state/caller_record.h"
#include "platform/dos/files.h"
#include "support/video/window_driver.h"
#include "tests/kit/drop_files/drop_file_fixture.h"

namespace {

using drop_file_test::CrLfLines;
using drop_file_test::Fixture;

// A PCBOARD.SYS record: its four flags, the rest blanks.
std::string PcbRecord() { return "-1 0-1 0" + std::string(120, ' '); }

// A PCB12 record as an older board writes it: flags, no sysop request, a local call.
std::string Pcb12Record() {
  std::string record = "-1 0 0-1  L   SAM CALLER" + std::string(104, ' ');
  record.replace(76, 4, std::string("\0\0\xE1\x44", 4));  // 1800 seconds as a float32
  return record;
}

// A board's EXITINFO.BBS: a binary record whose first 128 bytes are NUL, then names each
// after its length byte (10 of them, a line feed) and binary numbers.
std::string ExitInfo() {
  std::string file(128, '\0');
  for (const std::string_view name : {"Digital Man", "Tustin, CA"}) {
    file += static_cast<char>(name.size());
    file += name;
    file.append(24, '\0');
  }
  file += std::string("\x5a\x00\xd2\x04\x03\x00\x09\x00", 8);
  file.resize(1000, '\0');
  return file;
}

// 200 bytes of noise, the same every run.
std::string Noise() {
  std::mt19937 random(17);
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes += static_cast<char>(random() & 0xFF);
  return bytes;
}

struct Layout {
  const char* name;   // the drop file's name
  const char* shown;  // the layout, as the sysop is told
  void (*read)();
  void (*write_back)();  // nullptr: never written back
  std::string (*problem)(std::string_view);
};

const Layout kPcb14{"PCBOARD.SYS", "PCBOARD.SYS", [] { kit::ReadPcb14("", ""); },
                    kit::WriteBackPcb14, kit::PcbRecordProblem};
const Layout kPcb12{"PCBOARD.SYS", "PCBOARD.SYS", [] { kit::ReadPcb12("", ""); },
                    kit::WriteBackPcb12, kit::PcbRecordProblem};
const Layout kDoorSys{"DOOR.SYS", "DOOR.SYS", [] { kit::ReadDoorSys("", ""); }, kit::RewriteDoorSys,
                      kit::DoorSysProblem};
const Layout kCallInfo{"CALLINFO.BBS", "CALLINFO.BBS", [] { kit::ReadCallInfo("", ""); },
                       kit::RewriteCallInfo, kit::CallInfoProblem};
const Layout kDorInfo{"DORINFO1.DEF", "DORINFOn.DEF", [] { kit::ReadDorInfo("", ""); },
                      kit::RewriteDorInfo, kit::DorInfoProblem};
const Layout kDoor32{"DOOR32.SYS", "DOOR32.SYS", [] { kit::ReadDoor32Sys("", ""); }, nullptr,
                     kit::Door32SysProblem};
const Layout* const kLayouts[] = {&kPcb14, &kPcb12, &kDoorSys, &kCallInfo, &kDorInfo, &kDoor32};

// A file as a board wrote it, with the layouts it belongs to (none for a file that is no drop
// file at all).
struct BoardFile {
  const char* what;
  std::string bytes;
  std::vector<const Layout*> own;
};

std::vector<BoardFile> BoardFiles() {
  const std::vector<const Layout*> pcb = {&kPcb14, &kPcb12};
  return {
      {"real_cycon_odyssey.sys", Fixture("real_cycon_odyssey.sys"), {&kDoorSys}},
      {"real_demoscene_mystic.sys", Fixture("real_demoscene_mystic.sys"), {&kDoorSys}},
      {"real_edandd.sys", Fixture("real_edandd.sys"), {&kDoorSys}},
      {"real_enigma_stdio.sys", Fixture("real_enigma_stdio.sys"), {&kDoorSys}},
      {"real_wwiv.sys", Fixture("real_wwiv.sys"), {&kDoorSys}},
      {"real_synchronet.bbs", Fixture("real_synchronet.bbs"), {&kCallInfo}},
      {"real_wwiv.bbs", Fixture("real_wwiv.bbs"), {&kCallInfo}},
      {"real_enigma_stdio.def", Fixture("real_enigma_stdio.def"), {&kDorInfo}},
      {"real_synchronet.def", Fixture("real_synchronet.def"), {&kDorInfo}},
      {"real_wwiv.def", Fixture("real_wwiv.def"), {&kDorInfo}},
      {"real_bbs_sabacc.door32", Fixture("real_bbs_sabacc.door32"), {&kDoor32}},
      {"real_ec2game_talisman.door32", Fixture("real_ec2game_talisman.door32"), {&kDoor32}},
      {"real_mg_advent_talisman.door32", Fixture("real_mg_advent_talisman.door32"), {&kDoor32}},
      {"real_enigma_stdio.door32", Fixture("real_enigma_stdio.door32"), {&kDoor32}},
      {"real_synchronet.door32", Fixture("real_synchronet.door32"), {&kDoor32}},
      {"real_wwiv.door32", Fixture("real_wwiv.door32"), {&kDoor32}},
      {"real_synchronet.pcb", Fixture("real_synchronet.pcb"), pcb},
      {"real_wwiv.pcb", Fixture("real_wwiv.pcb"), pcb},
      {"a PCB12 record", Pcb12Record(), pcb},
      {"an EXITINFO.BBS", ExitInfo(), {}},
      {"noise", Noise(), {}},
      {"a record of 1 0 0 0", "1 0 0 0 " + std::string(136, ' '), {}},
  };
}

bool Owns(const BoardFile& file, const Layout* layout) {
  for (const Layout* own : file.own)
    if (own == layout) return true;
  return false;
}

class DropFileShape : public drop_file_test::DropFileTest {
 protected:
  // The local screen's first rows as one text: a line longer than a row runs on into the next.
  static std::string Rows(int count) {
    std::string text;
    for (int row = 1; row <= count; ++row) {
      std::string shown = Shown(row);
      shown.resize(80, ' ');
      text += shown;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  void Clear() {
    int error = 0;
    video::ClearWindow(1, error);
  }
  // Runs the layout's reader on bytes under the layout's name: the reader must end the door
  // before anything is read and leave the file as it was. What the sysop was told.
  std::string RefusedAtStartUp(const Layout& layout, const std::string& bytes) {
    Clear();
    kit::Caller = {};
    kit::Caller.DropFilePath = layout.name;
    kit::Caller.DropFileType = "PCB121";
    WriteFile(layout.name, bytes);
    EXPECT_EQ(Run(layout.read), 0);
    EXPECT_EQ(Attribute(1, 1), 12);
    EXPECT_EQ(kit::Caller.PortSpeed, 0);  // nothing read, no port opened
    EXPECT_EQ(ReadBack(layout.name), bytes);
    return Rows(3);
  }
  // Runs the layout's write-back on bytes under the layout's name, which must leave them.
  std::string RefusedAtExit(const Layout& layout, const std::string& bytes) {
    Clear();
    kit::Caller = {};
    kit::Caller.DropFilePath = layout.name;
    kit::Caller.UserName = "SAM CALLER";
    WriteFile(layout.name, bytes);
    layout.write_back();
    EXPECT_EQ(ReadBack(layout.name), bytes);
    return Rows(3);
  }
};

TEST_F(DropFileShape, EveryBoardFileUnderEveryOtherLayoutIsRefusedAndLeftAsItWas) {
  for (const BoardFile& file : BoardFiles()) {
    for (const Layout* layout : kLayouts) {
      if (Owns(file, layout)) continue;
      SCOPED_TRACE(std::string(file.what) + " as " + layout->name);
      const std::string told = std::string(layout->shown) + " ( " + layout->name + " ): ";
      const std::string problem = layout->problem(file.bytes);
      EXPECT_NE(problem, "");
      if (problem.empty()) continue;
      EXPECT_EQ(RefusedAtStartUp(*layout, file.bytes), "Not a " + told + problem + "!");
      if (layout->write_back) {
        EXPECT_EQ(RefusedAtExit(*layout, file.bytes),
                  "Not written back, not a " + told + problem + "!");
      }
    }
  }
}

// The board files of each layout pass its check, and so does what the kit writes back into
// them, the next visit's drop file.
TEST(DropFileShapes, BoardFilesAndTheKitsWriteBackPassTheirOwnLayout) {
  for (const BoardFile& file : BoardFiles()) {
    SCOPED_TRACE(file.what);
    for (const Layout* layout : file.own) EXPECT_EQ(layout->problem(file.bytes), "");
    kit::CallerRecord caller;
    caller.DataBits = 8;
    if (Owns(file, &kPcb14)) {
      kit::ParsePcb14(file.bytes, caller);
      caller.PageBellOn = 0;  // the kit writes "0 "
      EXPECT_EQ(kit::PcbRecordProblem(kit::UpdatePcb14(file.bytes, caller)), "");
      caller.ExitToDos = -1;
      EXPECT_EQ(kit::PcbRecordProblem(kit::UpdatePcb12(file.bytes, caller)), "");
    } else if (Owns(file, &kDoorSys)) {
      kit::ParseDoorSys(file.bytes, caller);
      EXPECT_EQ(kit::DoorSysProblem(kit::RewrittenDoorSys(file.bytes, caller, 9)), "");
    } else if (Owns(file, &kCallInfo)) {
      kit::ParseCallInfo(file.bytes, caller);
      EXPECT_EQ(kit::CallInfoProblem(kit::RewrittenCallInfo(file.bytes, caller, 9)), "");
    } else if (Owns(file, &kDorInfo)) {
      kit::ParseDorInfo(file.bytes, caller);
      EXPECT_EQ(kit::DorInfoProblem(kit::RewrittenDorInfo(file.bytes, caller, 9)), "");
    }
  }
}

// Line n of a board file replaced by text.
std::string WithLine(const char* fixture, std::size_t n, const std::string& text) {
  std::vector<std::string> lines = dos::SplitLines(Fixture(fixture));
  lines[n - 1] = text;
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

// The quirks boards were seen to write pass; each line a layout checks fails alone.
TEST(DropFileShapes, EachCheckedLineFailsAloneAndTheQuirksPass) {
  using namespace std::string_literals;
  const struct {
    std::string (*problem)(std::string_view);
    std::string bytes;
    std::string expected;  // empty: the file passes
  } cases[] = {
      {kit::PcbRecordProblem, "0\0 0-1-1\0"s + std::string(135, '\0'), ""},
      {kit::PcbRecordProblem, std::string(1, '\0') + "0-1 0 0X" + std::string(119, ' '), ""},
      {kit::PcbRecordProblem, Fixture("real_ec2game_talisman.door32"),
       "expected a 128-byte record, found 61 bytes"},
      {kit::PcbRecordProblem, PcbRecord().substr(0, 127),
       "expected a 128-byte record, found 127 bytes"},
      {kit::PcbRecordProblem, "-1 0-1 1" + std::string(120, ' '),
       "expected a 128-byte record beginning with four flags (-1 or 0)"},
      {kit::PcbRecordProblem, "-1 0-1-0" + std::string(120, ' '),
       "expected a 128-byte record beginning with four flags (-1 or 0)"},
      {kit::PcbRecordProblem, "-1 0-1 0Y" + std::string(119, ' '),
       "expected a 128-byte record with N, X or a blank after its four flags"},

      {kit::DoorSysProblem, WithLine("real_edandd.sys", 1, "com2"), ""},
      {kit::DoorSysProblem, WithLine("real_edandd.sys", 6, "Y\0\0 "s), ""},
      {kit::DoorSysProblem, WithLine("real_edandd.sys", 4, " 1E10 "), ""},
      {kit::DoorSysProblem, "", "expected lines of text, found an empty file"},
      {kit::DoorSysProblem, std::string(31, '\0'),
       "expected lines of text, found only NUL bytes, blanks and line ends"},
      {kit::DoorSysProblem, Fixture("real_edandd.sys").substr(0, 187),
       "expected 31 lines, found 30 lines"},
      {kit::DoorSysProblem, WithLine("real_edandd.sys", 1, "COM1:2400"),
       "expected a port such as COM1: in line 1"},
      {kit::DoorSysProblem, WithLine("real_edandd.sys", 1, "COM:"),
       "expected a port such as COM1: in line 1"},
      {kit::DoorSysProblem, WithLine("real_edandd.sys", 4, "node 1"),
       "expected a number in line 4"},
      {kit::DoorSysProblem, WithLine("real_edandd.sys", 9, "y"), "expected Y or N in line 9"},

      {kit::CallInfoProblem, WithLine("real_synchronet.bbs", 2, "9"), ""},
      {kit::CallInfoProblem, WithLine("real_synchronet.bbs", 6, "MONO"), ""},
      {kit::CallInfoProblem, WithLine("real_synchronet.bbs", 28, "LOCAL"), ""},
      {kit::CallInfoProblem, "\r\n\0\0 \r\n"s,
       "expected lines of text, found only NUL bytes, blanks and line ends"},
      {kit::CallInfoProblem, Fixture("real_wwiv.bbs").substr(0, 141),
       "expected 29 lines, found 28 lines"},
      {kit::CallInfoProblem, WithLine("real_synchronet.bbs", 4, ""), "expected a number in line 4"},
      {kit::CallInfoProblem, WithLine("real_synchronet.bbs", 6, "COLOUR"),
       "expected COLOR or MONO in line 6"},
      {kit::CallInfoProblem, WithLine("real_synchronet.bbs", 28, "Remote"),
       "expected LOCAL or REMOTE in line 28"},

      {kit::DorInfoProblem, WithLine("real_wwiv.def", 4, "COM0:"), ""},
      {kit::DorInfoProblem, WithLine("real_wwiv.def", 5, "0 BAUD,N,8,1"), ""},
      {kit::DorInfoProblem, WithLine("real_wwiv.def", 9, "  "), ""},
      {kit::DorInfoProblem, "", "expected lines of text, found an empty file"},
      {kit::DorInfoProblem, Fixture("real_wwiv.def").substr(0, 83),
       "expected 12 lines, found 11 lines"},
      {kit::DorInfoProblem, Fixture("real_synchronet.pcb"), "expected 12 lines, found 1 line"},
      {kit::DorInfoProblem, WithLine("real_wwiv.def", 4, "LOCAL"),
       "expected a port such as COM1 in line 4"},
      {kit::DorInfoProblem, WithLine("real_wwiv.def", 5, " 2400 BAUD,N,8,1"),
       "expected the rate (38400 BAUD,N,8,1 or 38400) in line 5"},
      {kit::DorInfoProblem, WithLine("real_wwiv.def", 12, "sixty"), "expected a number in line 12"},

      {kit::Door32SysProblem, Fixture("real_bbs_sabacc.door32").substr(0, 50), ""},  // no node
      {kit::Door32SysProblem, Fixture("real_bbs_sabacc.door32").substr(0, 49),
       "expected 10 lines, found 9 lines"},
      {kit::Door32SysProblem, WithLine("real_wwiv.door32", 1, "3"),
       "expected the comm type 0, 1 or 2 in line 1"},
      {kit::Door32SysProblem, WithLine("real_wwiv.door32", 3, "fast"),
       "expected a number in line 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(c.problem(c.bytes), c.expected);
  }
}

// A file bigger than the write-back could read whole is refused before the visit, naming the
// limit; one that just fits is read.
TEST_F(DropFileShape, FileOverTheReadLimitIsRefusedAtStartUp) {
  std::string board = Fixture("real_cycon_odyssey.sys");  // a local call: no port to open
  board.append(dos::kMaxReadBytes - board.size(), 'x');
  WriteFile("DOOR.SYS", board);
  kit::Caller.DropFilePath = "DOOR.SYS";
  EXPECT_EQ(Run(kDoorSys.read), std::nullopt) << Shown(1);
  EXPECT_EQ(kit::Caller.UserName, "CORPORAL CLEGG");

  board += 'x';
  EXPECT_EQ(RefusedAtStartUp(kDoorSys, board),
            "Not a DOOR.SYS ( DOOR.SYS ): expected at most 1048576 bytes, found more!");
}

TEST_F(DropFileShape, EmptyFileAtExitIsLeftButAMissingOneIsMade) {
  for (const Layout* layout : {&kPcb14, &kDoorSys, &kCallInfo, &kDorInfo}) {
    SCOPED_TRACE(layout->name);
    kit::Caller.DropFilePath = layout->name;
    WriteFile(layout->name, "");
    layout->write_back();
    EXPECT_EQ(ReadBack(layout->name), "");
    std::filesystem::remove(directory_ + "/" + layout->name);
    layout->write_back();
    EXPECT_FALSE(ReadBack(layout->name).empty());
  }
}

}  // namespace
