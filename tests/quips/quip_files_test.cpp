#include "quips/quip_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/files.h"
#include "platform/machine/text_colours.h"
#include "tests/quips/quips_fixture.h"

namespace {

using testing_support::FileText;
using testing_support::WriteFile;

using quips::kQuipLog;
using quips::kQuipStore;
using quips::Quips;

class QuipFilesTest : public quips_test::QuipsTest {
 protected:
  void SetUp() override {
    // The base SetUp enters the empty directory first, so the load finds no file and sets the
    // default colours that the attribute checks rely on.
    QuipsTest::SetUp();
    quips::LoadColourSettings();
  }
  // The fake clock stands at 10:00:00 on 06-15-2026.
  static std::string NewPair(const std::string& quip) {
    return "PAT 06-15-2026 10:00:00\r\n " + quip + "\r\n";
  }
  // A failed ASSERT leaves just this helper, not the calling test, which goes on to its file
  // comparisons.
  static void ReadAndStore(const std::string& quip) {
    quips::ReadQuips();
    ASSERT_TRUE(quips::StoreNewQuip(quip, "PAT"));
  }
};

TEST_F(QuipFilesTest, EnsureQuipFilesCreatesEmptyAndKeepsExisting) {
  quips::EnsureQuipFiles();
  EXPECT_EQ(FileText(kQuipStore), "");
  EXPECT_EQ(FileText(kQuipLog), "");
  WriteFile(kQuipStore, "kept\r\n");
  quips::EnsureQuipFiles();
  EXPECT_EQ(FileText(kQuipStore), "kept\r\n");
}

TEST_F(QuipFilesTest, ReadQuipsPairsTheLog) {
  WriteFile(kQuipStore, Lines("q", 1, 3));
  WriteFile(kQuipLog, Pairs(1, 1) + "WHO 2\r\n");  // ends after the first line of a pair
  quips::ReadQuips();
  ASSERT_EQ(Quips.QuipCount, 3);
  EXPECT_EQ(Quips.QuipList[0].quip, "q1");
  EXPECT_EQ(Quips.QuipList[0].log_header, "WHO 1");
  EXPECT_EQ(Quips.QuipList[0].log_quip, " quip 1");
  EXPECT_EQ(Quips.QuipList[1].log_header, "WHO 2");
  EXPECT_EQ(Quips.QuipList[1].log_quip, "");
  EXPECT_EQ(Quips.QuipList[2].log_header, "");
}

TEST_F(QuipFilesTest, ReadQuipsShowsEachQuipInQuotes) {
  WriteFile(kQuipStore, "one\r\nsays \"hi\"\r\n");
  quips::ReadQuips();
  EXPECT_EQ(Shown(1), "\"one\"");
  EXPECT_EQ(Shown(2), "\"says \"hi\"\"");
  EXPECT_EQ(Attr(1, 1), machine::kMagenta);  // the quote mark in the accent colour
  EXPECT_EQ(Attr(1, 2), machine::kWhite);    // the text
}

// A store edited by hand to far more than fits anywhere is listed to its last line, and a line
// longer than any quip shows its beginning without holding up the list.
TEST_F(QuipFilesTest, StoreOfMoreThanAMegabyteIsListedToItsLastLine) {
  std::string store = std::string(100000, 'x') + "\r\n";
  while (store.size() <= (1u << 20)) store += Lines("a quip of the long store, number ", 1, 1000);
  WriteFile(kQuipStore, store + "the last line\r\n");
  quips::ReadQuips();
  EXPECT_EQ(Shown(22), "\"the last line\"");
  EXPECT_EQ(Shown(21), "\"a quip of the long store, number 1000\"");
  EXPECT_EQ(Quips.QuipCount, 20);
}

// The new quip joins the store and its pair the log; a full store makes room by dropping its
// oldest quip with that quip's pair, and a log longer than the store keeps what lies past it.
TEST_F(QuipFilesTest, NewQuipJoinsTheStoreAndItsPairTheLog) {
  const struct {
    int stored, logged;
    std::string store_after, log_after;
  } cases[] = {
      {5, 10, Lines("q", 1, 5) + "new\r\n", Pairs(1, 10) + NewPair("new")},
      {16, 16, Lines("q", 1, 16) + "new\r\n", Pairs(1, 16) + NewPair("new")},
      {17, 17, Lines("q", 2, 17) + "new\r\n", Pairs(2, 17) + NewPair("new")},
  };
  for (const auto& c : cases) {
    WriteFile(kQuipStore, Lines("q", 1, c.stored));
    WriteFile(kQuipLog, Pairs(1, c.logged));
    ReadAndStore("new");
    EXPECT_EQ(FileText(kQuipStore), c.store_after)
        << c.stored << " stored, " << c.logged << " logged";
    EXPECT_EQ(FileText(kQuipLog), c.log_after) << c.stored << " stored, " << c.logged << " logged";
  }
}

TEST_F(QuipFilesTest, FullStoreWithAnEmptyLog) {
  WriteFile(kQuipStore, Lines("q", 1, 17));
  ReadAndStore("new");
  EXPECT_EQ(FileText(kQuipStore), Lines("q", 2, 17) + "new\r\n");
  std::string empty_lines;
  for (int i = 0; i < 32; ++i) empty_lines += "\r\n";
  EXPECT_EQ(FileText(kQuipLog), empty_lines + NewPair("new"));
}

TEST_F(QuipFilesTest, HandEditedStoreOfMoreThanTwentyLines) {
  WriteFile(kQuipStore, Lines("q", 1, 25));
  WriteFile(kQuipLog, Pairs(1, 25));
  quips::ReadQuips();
  EXPECT_EQ(Quips.QuipCount, 20);
  EXPECT_EQ(Quips.QuipList.back().quip, "q20");
  ASSERT_TRUE(quips::StoreNewQuip("new", "PAT"));
  EXPECT_EQ(FileText(kQuipStore), Lines("q", 2, 17) + "new\r\n");
  EXPECT_EQ(FileText(kQuipLog), Pairs(2, 17) + NewPair("new"));
}

TEST_F(QuipFilesTest, AnotherNodesQuipIsNeverDropped) {
  const struct {
    int stored;
    std::string store_after, log_after;
  } cases[] = {
      // The other node adds the 16th: this one's becomes the 17th.
      {15, Lines("q", 1, 15) + "other\r\nnew\r\n",
       Pairs(1, 15) + NewPair("other") + NewPair("new")},
      // The other node fills the store: this one's makes room by dropping the oldest.
      {16, Lines("q", 2, 16) + "other\r\nnew\r\n",
       Pairs(2, 16) + NewPair("other") + NewPair("new")},
  };
  for (const auto& c : cases) {
    WriteFile(kQuipStore, Lines("q", 1, c.stored));
    WriteFile(kQuipLog, Pairs(1, c.stored));
    quips::ReadQuips();
    // While this caller types, another node stores its quip.
    dos::AppendFile(kQuipStore, "other\r\n");
    dos::AppendFile(kQuipLog, NewPair("other"));
    ASSERT_TRUE(quips::StoreNewQuip("new", "PAT"));
    EXPECT_EQ(FileText(kQuipStore), c.store_after) << c.stored;
    EXPECT_EQ(FileText(kQuipLog), c.log_after) << c.stored;
  }
}

TEST_F(QuipFilesTest, FailedWriteIsReported) {
  std::filesystem::create_directory(kQuipStore);  // a directory where the store should be
  EXPECT_FALSE(quips::StoreNewQuip("new", "PAT"));
}

}  // namespace
