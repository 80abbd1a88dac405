// The drop file under a board that removes it while the door is still ending: one that empties
// its node folder at log-off, or removes the folder itself.
#include "kit/drop_files/drop_file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/drop_files/door_sys.h"
#include "kit/state/caller_record.h"
#include "tests/kit/drop_files/drop_file_fixture.h"

namespace {

using drop_file_test::CrLfLines;

// A DOOR.SYS of a caller at the board's keyboard, read at start-up from the node's own folder.
class DropFileRemoved : public drop_file_test::DropFileTest {
 protected:
  void SetUp() override {
    // Has to run first: it creates directory_ and makes it the current directory, which the
    // relative drop file path below depends on.
    DropFileTest::SetUp();
    std::filesystem::create_directory(directory_ + "/node1");
    WriteFile("node1/DOOR.SYS", CrLfLines({"COM0:",
                                           "38400",
                                           "8",
                                           "1",
                                           "N",
                                           "Y",
                                           "N",
                                           "Y",
                                           "N",
                                           "SAM CALLER",
                                           "Springfield, IL",
                                           "217 555-0101",
                                           "217 555-0199",
                                           "SECRET",
                                           "110",
                                           "42",
                                           "06/14/26",
                                           "3600",
                                           "60",
                                           "GR",
                                           "24",
                                           "N",
                                           "1,2,3",
                                           "5",
                                           "12/31/26",
                                           "77",
                                           "Z",
                                           "3",
                                           "9",
                                           "1234",
                                           "5000"}));
    // A DOS path, with a backslash and capitals, stands for node1/DOOR.SYS on disk. The message
    // about a missing folder quotes it in this form.
    kit::Caller.DropFilePath = "NODE1\\DOOR.SYS";
    // A fatal failure here keeps the test body from running, so no test writes back a file that
    // was not read.
    ASSERT_EQ(Run([] { kit::ReadDoorSys("", ""); }), std::nullopt);
  }
  // Compares whole rows with their trailing blanks removed and returns the first match, or -1 if
  // there is none. Text longer than 80 columns can't match.
  static int RowShowing(const std::string& text) {
    for (int row = 1; row <= 23; ++row)
      if (Shown(row) == text) return row;
    return -1;
  }
};

TEST_F(DropFileRemoved, AFileRemovedBeforeTheWriteBackIsMadeAnewWithTheBoardsLines) {
  // The first write-back supplies the text to compare with. SetUp's text would not do, since
  // numbers return between blanks: "38400" becomes " 38400 ".
  kit::RewriteDoorSys();
  const std::string kept = ReadBack("node1/DOOR.SYS");
  ASSERT_TRUE(kept.starts_with("COM0:\r\n 38400 \r\n 8 \r\n")) << kept;
  std::filesystem::remove(directory_ + "/node1/DOOR.SYS");
  // With the file gone, its lines can only come from what the program still holds in memory.
  kit::RewriteDoorSys();
  EXPECT_EQ(ReadBack("node1/DOOR.SYS"), kept);
}

TEST_F(DropFileRemoved, AFolderRemovedWithItStaysRemoved) {
  std::filesystem::remove_all(directory_ + "/node1");
  kit::RewriteDoorSys();
  // A missing file is made anew, but a missing folder must not be, or the write-back would bring
  // back a node folder the board has removed.
  EXPECT_FALSE(std::filesystem::exists(directory_ + "/node1"));
  // RowShowing gives -1 when the message is absent, so any row from 1 up will do.
  EXPECT_GE(RowShowing("Not written back: the folder of ( NODE1\\DOOR.SYS ) is gone."), 1);
}

}  // namespace
