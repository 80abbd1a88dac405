// Boards and sysops link a node's drop file into the door's folder: the write-back must land in
// the board's own file, whichever kind of link stands in the door's folder. What a write-back
// killed halfway left beside that file is removed by the next visit, and nothing else is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/drop_files/call_info.h"
#include "kit/drop_files/door32_sys.h"
#include "kit/drop_files/door_sys.h"
#include "kit/drop_files/dor_info.h"
#include "kit/drop_files/pcboard_sys.h"
#include "kit/state/caller_record.h"
#include "support/video/window_driver.h"
#include "tests/kit/drop_files/drop_file_fixture.h"

namespace {

using drop_file_test::Fixture;

// A local PCB14 record (port digit 0) with 10 minutes used.
std::string Pcb14() {
  // 9 characters and 119 dots make a record of 128 bytes.
  std::string record = "-1 0-1 0 " + std::string(119, '.');
  // Two bytes at offset 78, low byte first: 0A 00 is 10. The length 2 is needed because the
  // literal holds a zero byte.
  record.replace(78, 2, std::string("\x0A\0", 2));
  record[125] = '0';
  return record;
}

// One drop file format: its name, the board's content, and the functions that read it and write it
// back.
struct Layout {
  const char* name;
  std::string board;
  void (*read)();
  void (*write_back)();
};

std::vector<Layout> Layouts() {
  std::string callinfo = Fixture("callinfo_45_lines.bbs");
  // Both fixtures are turned into local calls. The searched text must be present, since replace
  // throws when find returns npos.
  callinfo.replace(callinfo.find("REMOTE"), 6, "LOCAL");
  std::string dorinfo = Fixture("dorinfo_avatar.def");
  // Only the four digits are replaced, leaving "0 BAUD", and rate 0 means local.
  dorinfo.replace(dorinfo.find("2400 BAUD"), 4, "0");
  return {
      {"PCBOARD.SYS", Pcb14(), [] { kit::ReadPcb14("", ""); }, kit::WriteBackPcb14},
      {"DOOR.SYS", Fixture("real_edandd.sys"), [] { kit::ReadDoorSys("", ""); },
       kit::RewriteDoorSys},
      {"CALLINFO.BBS", callinfo, [] { kit::ReadCallInfo("", ""); }, kit::RewriteCallInfo},
      {"DORINFO1.DEF", dorinfo, [] { kit::ReadDorInfo("", ""); }, kit::RewriteDorInfo},
  };
}

// A symbolic link is a file of its own that names a path, while a hard link is a second name for
// the same file. Putting a new file over the link's name would cut either one off from the board's
// copy.
enum class Link { kSymbolic, kHard };

class DropFileLinks : public drop_file_test::DropFileTest,
                      public ::testing::WithParamInterface<Link> {
 protected:
  // The board's file in board/node1, and a link to it in the door's folder.
  std::string Place(const Layout& layout) {
    const std::string board = directory_ + "/board/node1/" + layout.name;
    // Clears what an earlier layout left, as one test goes through them all in the same folder.
    std::filesystem::remove_all(directory_ + "/board");
    std::filesystem::remove(directory_ + "/" + layout.name);
    std::filesystem::create_directories(directory_ + "/board/node1");
    WriteFile(std::string("board/node1/") + layout.name, layout.board);
    // A mode set on purpose, so that the test can see whether the write-back keeps it.
    EXPECT_EQ(chmod(board.c_str(), 0640), 0);
    const std::string here = directory_ + "/" + layout.name;
    if (GetParam() == Link::kSymbolic) {
      // The relative target is resolved from the folder holding the link, not from the current
      // directory.
      EXPECT_EQ(symlink((std::string("board/node1/") + layout.name).c_str(), here.c_str()), 0);
    } else {
      EXPECT_EQ(link(board.c_str(), here.c_str()), 0);
    }
    // Drops the state of the previous layout; the path has to be set after this.
    kit::Caller = {};
    kit::Caller.DropFilePath = layout.name;
    return board;
  }
};

TEST_P(DropFileLinks, WriteBackLandsInTheBoardsFile) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    const std::string board = Place(layout);
    ASSERT_EQ(Run(layout.read), std::nullopt);
    // These changes make the new content differ from the board's, otherwise a write-back that did
    // nothing would pass.
    kit::Caller.TimeCredit = 3;
    kit::Caller.SysopNext = -1;
    layout.write_back();
    const std::string written = ReadBack("board/node1/" + std::string(layout.name));
    EXPECT_NE(written, layout.board);  // the door's state is in it
    EXPECT_EQ(ReadBack(layout.name), written);
    struct stat st {};
    // lstat looks at the link itself, whereas the stat below follows it to the board's file.
    ASSERT_EQ(lstat((directory_ + "/" + layout.name).c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), GetParam() == Link::kSymbolic);
    ASSERT_EQ(stat(board.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A count of 2 shows that both names still share one file; replacing either would bring it
    // down to 1.
    EXPECT_EQ(st.st_nlink, GetParam() == Link::kHard ? 2u : 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_ + "/board/node1"), {}),
              1);  // no temporary left beside it
  }
}

TEST_P(DropFileLinks, FailedWriteBackLeavesTheBoardsFileAndSaysSo) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    int error = 0;
    // Removes the message of the previous layout, which would otherwise still stand in row 1.
    video::ClearWindow(1, error);
    Place(layout);
    ASSERT_EQ(Run(layout.read), std::nullopt);
    kit::Caller.UserName = std::string(200, 'n');  // longer than the file now is
    kit::Caller.SysopNext = -1;
    // With 10 bytes allowed per file, even the 128-byte record cannot be written whole. The old
    // content must still be there through the link's target or its other name.
    RunOnFullDisk(layout.write_back, 10);
    EXPECT_EQ(ReadBack("board/node1/" + std::string(layout.name)), layout.board);
    EXPECT_EQ(Shown(1), std::string("Could not write back ( ") + layout.name + " )!");
  }
}

class DropFileLeftovers : public drop_file_test::DropFileTest {
 protected:
  // Files in the folder (relative to the test's), each with what it holds.
  void Plant(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) WriteFile(folder + name, "a caller's record");
  }
  std::vector<std::string> Left(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_ + "/" + folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A write-back killed between writing its temporary file and the rename leaves the temporary:
// the next visit removes it, but only files of that exact pattern, regular, and the door
// user's own.
TEST_F(DropFileLeftovers, KilledWriteBacksTemporaryGoesAtTheNextVisit) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    const std::string name = layout.name;
    std::filesystem::create_directory(directory_ + "/node");
    WriteFile("node/" + name, layout.board);
    Plant("node/", {"." + name + ".q1W2e3", "." + name + ".Zz9900", "." + name + ".short",
                    "." + name + ".a-b-c1", name + ".q1w2e3", ".other.q1w2e3"});
    std::filesystem::create_directory(directory_ + "/node/." + name + ".fold3r");
    std::filesystem::create_symlink(name, directory_ + "/node/." + name + ".l1nk00");
    kit::Caller = {};
    kit::Caller.DropFilePath = "node/" + name;
    ASSERT_EQ(Run(layout.read), std::nullopt) << Shown(1);
    std::vector<std::string> kept = {"." + name + ".a-b-c1", "." + name + ".fold3r",
                                     "." + name + ".l1nk00", "." + name + ".short",
                                     ".other.q1w2e3",        name,
                                     name + ".q1w2e3"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Left("node"), kept);
    std::filesystem::remove_all(directory_ + "/node");
  }
}

// Through a symbolic link the write-back's temporaries lie beside the board's file; a file of
// the board's shape refused, a DOOR32.SYS (never written back) and another user's file keep
// theirs.
TEST_F(DropFileLeftovers, BesideTheBoardsFileAndOnlyForAFileTheDoorWritesBack) {
  std::filesystem::create_directories(directory_ + "/board/node1");
  WriteFile("board/node1/DOOR.SYS", Fixture("real_edandd.sys"));
  std::filesystem::create_symlink("board/node1/DOOR.SYS", directory_ + "/DOOR.SYS");
  Plant("board/node1/", {".DOOR.SYS.q1w2e3"});
  Plant("", {".DOOR.SYS.r2d2c3"});  // beside the link: no write-back of this name makes it there
  kit::Caller.DropFilePath = "DOOR.SYS";
  ASSERT_EQ(Run([] { kit::ReadDoorSys("", ""); }), std::nullopt) << Shown(1);
  EXPECT_EQ(Left("board/node1"), std::vector<std::string>{"DOOR.SYS"});
  EXPECT_TRUE(std::filesystem::exists(directory_ + "/.DOOR.SYS.r2d2c3"));

  Plant("board/node1/", {".DOOR.SYS.q1w2e3"});
  WriteFile("board/node1/DOOR.SYS", Fixture("real_synchronet.bbs"));  // not a DOOR.SYS
  EXPECT_EQ(Run([] { kit::ReadDoorSys("", ""); }), 0);
  EXPECT_EQ(Left("board/node1"), (std::vector<std::string>{".DOOR.SYS.q1w2e3", "DOOR.SYS"}));

  WriteFile("DOOR32.SYS", Fixture("real_mg_advent_talisman.door32"));
  Plant("", {".DOOR32.SYS.q1w2e3"});
  kit::Caller.DropFilePath = "DOOR32.SYS";
  ASSERT_EQ(Run([] { kit::ReadDoor32Sys("", ""); }), std::nullopt) << Shown(1);
  EXPECT_TRUE(std::filesystem::exists(directory_ + "/.DOOR32.SYS.q1w2e3"));

  if (geteuid() != 0) GTEST_SKIP() << "another user's file needs root to make";
  WriteFile("board/node1/DOOR.SYS", Fixture("real_edandd.sys"));
  ASSERT_EQ(chown((directory_ + "/board/node1/.DOOR.SYS.q1w2e3").c_str(), 65534, 65534), 0);
  kit::Caller.DropFilePath = "DOOR.SYS";
  ASSERT_EQ(Run([] { kit::ReadDoorSys("", ""); }), std::nullopt) << Shown(1);
  EXPECT_EQ(Left("board/node1"), (std::vector<std::string>{".DOOR.SYS.q1w2e3", "DOOR.SYS"}));
}

// Runs both tests once per kind of link, with the kind as the last part of the test name.
INSTANTIATE_TEST_SUITE_P(Links, DropFileLinks, ::testing::Values(Link::kSymbolic, Link::kHard),
                         [](const ::testing::TestParamInfo<Link>& info) {
                           return info.param == Link::kSymbolic ? "Symbolic" : "Hard";
                         });

}  // namespace
