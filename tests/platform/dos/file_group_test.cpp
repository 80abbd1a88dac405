#include "platform/dos/file_group.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos/files.h"
#include "tests/fixtures/dos_fixture.h"

namespace {

using dos::DosError;
using dos_testing::DosTest;
using dos_testing::LockedElsewhere;

const std::vector<std::string> kGroup = {"C:\\LIST.TXT", "C:\\INDEX.TXT"};

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A journal in a shared folder is outside input: one that names anything but the group's own
// files, or does not fit the group, is refused and changes nothing.
TEST_F(DosTest, ForeignJournalIsRefused) {
  MakeFile("LIST.TXT", "list");
  MakeFile("INDEX.TXT", "index");
  MakeFile("other", "not ours");
  MakeFile(".LIST.TXT.ABC123", "a new list");
  for (const std::string& journal : {
           "append\n" + root_ + "/other\n0\n",  // a path of its own
           std::string("append\n0\n"),          // one file short
           std::string("replace\n../other\n.INDEX.TXT.ABC123\n"),
           std::string("replace\n.INDEX.TXT.ABC123\n.INDEX.TXT.ABC123\n"),  // not the list's
           std::string("truncate\n0\n0\n"),
       }) {
    MakeFile(".LIST.TXT.journal", journal);
    std::string error;
    EXPECT_EQ(dos::RecoverFileGroup(kGroup, error), DosError::kAccessDenied) << journal;
    EXPECT_EQ(error, "C:\\LIST.TXT's journal does not belong to these files") << journal;
    EXPECT_EQ(HostFile("LIST.TXT"), "list");
    EXPECT_EQ(HostFile("INDEX.TXT"), "index");
    EXPECT_EQ(HostFile("other"), "not ours");
  }
}

TEST_F(DosTest, RecoveryFinishesAReplaceAndRemovesLeftovers) {
  MakeFile("LIST.TXT", "old list");
  MakeFile("INDEX.TXT", "new index");  // renamed into place before the kill
  MakeFile(".LIST.TXT.Ab12Cd", "new list");
  MakeFile(".LIST.TXT.journal", "replace\n.LIST.TXT.Ab12Cd\n.INDEX.TXT.Zz99Yy\n");
  MakeFile(".INDEX.TXT.q1w2e3", "an older run's leftover");
  MakeFile(".LIST.TXT.notes", "a file of the sysop's");
  std::string error;
  EXPECT_EQ(dos::RecoverFileGroup(kGroup, error), DosError::kNone) << error;
  EXPECT_EQ(HostFile("LIST.TXT"), "new list");
  EXPECT_EQ(HostFile("INDEX.TXT"), "new index");
  EXPECT_EQ(Entries(root_), (std::set<std::string>{"LIST.TXT", "INDEX.TXT", ".LIST.TXT.notes"}));
}

std::string list_path, index_path;
int steps_unguarded = 0, steps_seen = 0;
void CheckBothLocked(int) {
  ++steps_seen;
  if (!LockedElsewhere(list_path) || !LockedElsewhere(index_path)) ++steps_unguarded;
}

// Another node waiting for the files' locks waits for the whole replacement: the new files are
// locked before they take the old ones' names.
TEST_F(DosTest, ReplacementKeepsTheNamesLockedThroughout) {
  MakeFile("LIST.TXT", "old list");
  MakeFile("INDEX.TXT", "old index");
  list_path = root_ + "/LIST.TXT";
  index_path = root_ + "/INDEX.TXT";
  steps_unguarded = steps_seen = 0;
  {
    const dos::FileLock list(kGroup[0]), index(kGroup[1]);
    dos::SetFileGroupStepHook(CheckBothLocked);
    std::string error;
    EXPECT_EQ(dos::ReplaceFileGroup({{kGroup[0], "new list"}, {kGroup[1], "new index"}}, error),
              DosError::kNone)
        << error;
    dos::SetFileGroupStepHook(nullptr);
    EXPECT_FALSE(list.GuardsItsName());
  }
  EXPECT_EQ(steps_seen, 6);
  EXPECT_EQ(steps_unguarded, 0);
  EXPECT_EQ(HostFile("LIST.TXT"), "new list");
  EXPECT_FALSE(LockedElsewhere(list_path));
}

}  // namespace
