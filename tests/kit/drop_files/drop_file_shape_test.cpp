// A file that does not have the shape of the layout chosen for it is refused at start-up and
// never written into at exit: the board's file stays byte for byte as it was.
#include "kit/drop_files/drop_file_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/drop_files/call_info.h"
#include "kit/drop_files/door_sys.h"
#include "kit/drop_files/dor_info.h"
#include "kit/drop_files/pcboard_sys.h"
#include "kit/state/caller_record.h"
#include "support/video/window_driver.h"
#include "tests/kit/drop_files/drop_file_fixture.h"

namespace {

using drop_file_test::Fixture;

// A PCBOARD.SYS record: its four flags, the rest blanks.
std::string PcbRecord() { return "-1 0-1 0" + std::string(120, ' '); }

struct Layout {
  const char* name;   // the drop file's name
  const char* shown;  // the layout, as the sysop is told
  void (*read)();
  void (*write_back)();
};

const Layout kPcb14{"PCBOARD.SYS", "PCBOARD.SYS", [] { kit::ReadPcb14("", ""); },
                    kit::WriteBackPcb14};
const Layout kPcb12{"PCBOARD.SYS", "PCBOARD.SYS", [] { kit::ReadPcb12("", ""); },
                    kit::WriteBackPcb12};
const Layout kDoorSys{"DOOR.SYS", "DOOR.SYS", [] { kit::ReadDoorSys("", ""); },
                      kit::RewriteDoorSys};
const Layout kCallInfo{"CALLINFO.BBS", "CALLINFO.BBS", [] { kit::ReadCallInfo("", ""); },
                       kit::RewriteCallInfo};
const Layout kDorInfo{"DORINFO1.DEF", "DORINFOn.DEF", [] { kit::ReadDorInfo("", ""); },
                      kit::RewriteDorInfo};

struct Refused {
  const Layout& layout;
  std::string bytes;
  std::string problem;  // after "( NAME ): "

  std::string Told() const {
    return std::string(layout.shown) + " ( " + layout.name + " ): " + problem;
  }
};

std::vector<Refused> RefusedCases() {
  const std::string found_flags = "expected a 128-byte record beginning with four flags (-1 or 0)!";
  return {
      // A DOOR32.SYS of a board of today is 50 to 100 bytes of text.
      {kPcb14, "2\n8\n38400\nTalisman v0.37-dev\n1\nMason Green\nZzzzrrr\n100\n90\n1\n0",
       "expected a 128-byte record, found 61 bytes!"},
      {kPcb14, "0\n0\n67600\nTalisman v0.51-dev\n1\nRobbie Whiting\naLPHA\n100\n90\n1\n1",
       "expected a 128-byte record, found 62 bytes!"},
      {kPcb12, "2\n8\n38400\nTest BBS\n1\nTest Player\nTestUser\n100\n90\n1\n1\n",
       "expected a 128-byte record, found 53 bytes!"},
      {kPcb14, "", "expected a 128-byte record, found 0 bytes!"},
      {kPcb12, PcbRecord().substr(0, 127), "expected a 128-byte record, found 127 bytes!"},
      // Text of 128 bytes and more: a DOOR.SYS, a long DOOR32.SYS.
      {kPcb14, Fixture("real_cycon_odyssey.sys"), found_flags},
      {kPcb12, "0\n0\n" + std::string(200, 'x'), found_flags},
      {kDoorSys, "", "expected lines of text, found an empty file!"},
      {kDoorSys, std::string(31, '\0'),
       "expected lines of text, found only NUL bytes, blanks and line ends!"},
      {kCallInfo, std::string("\r\n\0\0 \r\n", 7),
       "expected lines of text, found only NUL bytes, blanks and line ends!"},
      {kDorInfo, "", "expected lines of text, found an empty file!"},
  };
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
};

TEST_F(DropFileShape, WrongShapeIsRefusedAtStartUpAndLeftAsItWas) {
  for (const Refused& c : RefusedCases()) {
    SCOPED_TRACE(std::string(c.layout.name) + " of " + std::to_string(c.bytes.size()) + " bytes");
    Clear();
    kit::Caller = {};
    kit::Caller.DropFilePath = c.layout.name;
    kit::Caller.DropFileType = "PCB121";
    WriteFile(c.layout.name, c.bytes);
    EXPECT_EQ(Run(c.layout.read), 0);
    const char* layout =
        std::string(c.layout.name) == "DORINFO1.DEF" ? "DORINFOn.DEF" : c.layout.name;
    EXPECT_EQ(Rows(3), std::string("Not a ") + layout + " ( " + c.layout.name + " ): " + c.problem);
    EXPECT_EQ(Attribute(1, 1), 12);
    EXPECT_EQ(kit::Caller.PortSpeed, 0);  // nothing read, no port opened
    EXPECT_EQ(ReadBack(c.layout.name), c.bytes);
  }
}

TEST_F(DropFileShape, WrongShapeAtExitIsNotWrittenInto) {
  for (const Refused& c : RefusedCases()) {
    if (c.bytes.empty()) continue;  // a missing or empty file at exit is tried below
    SCOPED_TRACE(std::string(c.layout.name) + " of " + std::to_string(c.bytes.size()) + " bytes");
    Clear();
    kit::Caller = {};
    kit::Caller.DropFilePath = c.layout.name;
    kit::Caller.UserName = "SAM CALLER";
    WriteFile(c.layout.name, c.bytes);
    c.layout.write_back();
    EXPECT_EQ(ReadBack(c.layout.name), c.bytes);
    EXPECT_EQ(Rows(3), "Not written back, not a " + c.Told());
  }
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

TEST(DropFileShapes, FilesOfTheirOwnLayoutPass) {
  EXPECT_EQ(kit::PcbRecordProblem(PcbRecord()), "");
  EXPECT_EQ(kit::PcbRecordProblem(std::string("0\0 0-1-1", 8) + std::string(136, '\0')), "");
  for (const char* name : {"real_cycon_odyssey.sys", "real_demoscene_mystic.sys", "real_edandd.sys",
                           "callinfo_45_lines.bbs", "dorinfo_avatar.def"})
    EXPECT_EQ(kit::TextLinesProblem(Fixture(name)), "") << name;
  EXPECT_EQ(kit::TextLinesProblem(std::string("\0\0x", 3)), "");
}

}  // namespace
