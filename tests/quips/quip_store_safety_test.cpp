// The store and the log under a kill at any moment, a full disk, an unreadable log, a pipe in
// a file's place and links to shared files: they stay aligned and whole, and every failure is
// told to the sysop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/dos/file_group.h"
#include "quips/quip_files.h"
#include "support/video/window_driver.h"
#include "tests/quips/quips_fixture.h"

namespace {

using testing_support::FileText;
using testing_support::WriteFile;

using quips::kQuipLog;
using quips::kQuipStore;

constexpr char kNewPair[] = "PAT 06-15-2026 10:00:00\r\n new\r\n";

class QuipStoreSafety : public quips_test::QuipsTest {
 protected:
  void SetUp() override {
    QuipsTest::SetUp();
    quips::LoadColourSettings();
  }

  // The names in the current directory.
  static std::set<std::string> Entries(const std::string& folder = ".") {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }
  // The screen row that shows text, 0 when none does.
  static int RowShowing(const std::string& text) {
    for (int row = 1; row <= 23; ++row)
      if (Shown(row).find(text) != std::string::npos) return row;
    return 0;
  }
  // Runs code in a child process; its exit code, or -1 when it did not exit.
  static int InChild(const std::function<int()>& code) {
    const pid_t child = fork();
    if (child == 0) _exit(code());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

int kill_at_step = 0;
void KillAtStep(int step) {
  if (step == kill_at_step) _exit(0);
}

// A store of 5 takes the quip by appending, a full one by replacing both files; the door is
// killed after each step of either, and the next visit sees the old files or the new, with
// nothing left behind.
TEST_F(QuipStoreSafety, KilledAtEveryStepLeavesTheFilesAligned) {
  for (const int stored : {5, 17}) {
    const std::string old_store = Lines("q", 1, stored), old_log = Pairs(1, stored);
    const int first = stored == 17 ? 2 : 1;
    const std::string new_store = Lines("q", first, stored) + "new\r\n";
    const std::string new_log = Pairs(first, stored) + kNewPair;
    bool finished = false;
    int old_seen = 0, new_seen = 0;
    for (kill_at_step = 1; !finished && kill_at_step < 20; ++kill_at_step) {
      WriteFile(kQuipStore, old_store);
      WriteFile(kQuipLog, old_log);
      finished = InChild([] {
                   dos::SetFileGroupStepHook(KillAtStep);
                   return quips::StoreNewQuip("new", "PAT") ? 1 : 2;
                 }) == 1;
      quips::ReadQuips();  // the next visit
      const std::string store = FileText(kQuipStore), log = FileText(kQuipLog);
      const std::string at =
          std::to_string(stored) + " quips, killed at step " + std::to_string(kill_at_step);
      if (store == old_store && log == old_log) {
        ++old_seen;
      } else {
        EXPECT_EQ(store, new_store) << at;
        EXPECT_EQ(log, new_log) << at;
        ++new_seen;
      }
      EXPECT_EQ(Entries(), (std::set<std::string>{kQuipStore, kQuipLog})) << at;
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 1);  // a kill after the change and the run that finished
  }
}

TEST_F(QuipStoreSafety, UnreadableLogIsNeverWiped) {
  WriteFile(kQuipStore, Lines("q", 1, 17));
  WriteFile(kQuipLog, Pairs(1, 17));
  // Root reads any file: the visit runs as nobody then, in a folder anyone may change.
  chmod(".", 0777);
  chmod(kQuipStore, 0666);
  chmod(kQuipLog, 0);
  const int told = InChild([] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
    quips::ReadQuips();
    if (quips::StoreNewQuip("new", "PAT")) return 1;
    return RowShowing("Quip not stored: qv-quips.log cannot be") > 0 ? 0 : 2;
  });
  EXPECT_EQ(told, 0);
  EXPECT_EQ(FileText(kQuipStore), Lines("q", 1, 17));
  chmod(kQuipLog, 0644);
  EXPECT_EQ(FileText(kQuipLog), Pairs(1, 17));
}

TEST_F(QuipStoreSafety, PipeOrDeviceInAFilesPlaceIsRefused) {
  alarm(60);  // a door that blocks in an open would hang the test
  for (const char* name : {kQuipStore, kQuipLog}) {
    for (const std::string& entry : Entries()) std::filesystem::remove(entry);
    WriteFile(name == kQuipStore ? kQuipLog : kQuipStore, "");
    ASSERT_EQ(mkfifo(name, 0644), 0);
    quips::EnsureQuipFiles();
    quips::ReadQuips();
    EXPECT_GT(RowShowing(std::string(name) + " is not a regular file"), 0) << name;
    EXPECT_FALSE(quips::StoreNewQuip("new", "PAT"));
    EXPECT_GT(RowShowing("Quip not stored: " + std::string(name) + " is not a regular file"), 0);
    // A device through a link: nothing is written to it, the link stays.
    std::filesystem::remove(name);
    ASSERT_EQ(symlink("/dev/null", name), 0);
    EXPECT_FALSE(quips::StoreNewQuip("new", "PAT"));
    EXPECT_TRUE(std::filesystem::is_symlink(name));
    int error = 0;
    video::ClearWindow(1, error);
  }
  alarm(0);
}

// Two nodes share one store and log through symbolic links: a rotation and an append replace
// the shared files, in their folder, and the links still point there.
TEST_F(QuipStoreSafety, LinksToSharedFilesStayShared) {
  std::filesystem::create_directory("shared");
  WriteFile("shared/qv-quips.qps", Lines("q", 1, 17));
  WriteFile("shared/qv-quips.log", Pairs(1, 17));
  std::filesystem::create_directory("node");
  std::filesystem::create_symlink("../shared/qv-quips.qps", "node/qv-quips.qps");
  std::filesystem::create_symlink(std::filesystem::absolute("shared/qv-quips.log"),
                                  "node/qv-quips.log");
  std::filesystem::current_path("node");
  quips::ReadQuips();
  ASSERT_TRUE(quips::StoreNewQuip("new", "PAT"));
  std::filesystem::current_path("..");
  EXPECT_TRUE(std::filesystem::is_symlink("node/qv-quips.qps"));
  EXPECT_TRUE(std::filesystem::is_symlink("node/qv-quips.log"));
  EXPECT_EQ(FileText("shared/qv-quips.qps"), Lines("q", 2, 17) + "new\r\n");
  EXPECT_EQ(FileText("shared/qv-quips.log"), Pairs(2, 17) + kNewPair);
  EXPECT_EQ(Entries("node"), (std::set<std::string>{kQuipStore, kQuipLog}));
  EXPECT_EQ(Entries("shared"), (std::set<std::string>{kQuipStore, kQuipLog}));
}

// A small file system filled up to a few pages: whatever the room, both files take the quip or
// neither does, and a quip not taken is told.
class QuipStoreOnFullDisk : public QuipStoreSafety {
 protected:
  void SetUp() override {
    QuipStoreSafety::SetUp();
    std::filesystem::create_directory("disk");
    if (mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "a small file system needs mounting rights";
    mounted_ = true;
    std::filesystem::current_path("disk");
  }
  void TearDown() override {
    if (mounted_) {
      std::filesystem::current_path("..");
      umount2("disk", MNT_DETACH);
    }
    QuipStoreSafety::TearDown();
  }
  // Fills the file system in whole pages, then frees `pages` of them.
  static void LeaveFree(int pages) {
    const std::string page(4096, 'x');
    int count = 0;
    for (;; ++count) {
      const std::string name = "filler" + std::to_string(count);
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0644);
      const bool full = write(fd, page.data(), page.size()) != 4096;
      close(fd);
      if (full) {
        unlink(name.c_str());
        break;
      }
    }
    for (int i = 0; i < pages && i < count; ++i) unlink(("filler" + std::to_string(i)).c_str());
  }
  bool mounted_ = false;
};

TEST_F(QuipStoreOnFullDisk, BothFilesTakeTheQuipOrNeither) {
  // The log fills its page exactly, so its next byte needs a new one; the store's page has room.
  std::string log = Pairs(1, 5);
  log.insert(0, 4096 - log.size(), 'w');
  for (const int stored : {5, 17}) {
    const std::string store = Lines("q", 1, stored);
    const std::string full_log = stored == 5 ? log : log + Pairs(6, stored);
    int refused = 0, taken = 0;
    for (int free_pages = 0; free_pages <= 5; ++free_pages) {
      for (const std::string& name : Entries()) std::filesystem::remove(name);
      int error = 0;
      video::ClearWindow(1, error);
      WriteFile(kQuipStore, store);
      WriteFile(kQuipLog, full_log);
      LeaveFree(free_pages);
      const std::string at =
          std::to_string(stored) + " quips, " + std::to_string(free_pages) + " pages free";
      quips::ReadQuips();
      if (quips::StoreNewQuip("new", "PAT")) {
        ++taken;
        EXPECT_EQ(RowShowing("Quip not stored"), 0) << at;
        EXPECT_NE(FileText(kQuipLog).find(kNewPair), std::string::npos) << at;
        EXPECT_NE(FileText(kQuipStore).find("new\r\n"), std::string::npos) << at;
      } else {
        ++refused;
        EXPECT_GT(RowShowing("Quip not stored: "), 0) << at;
        EXPECT_EQ(FileText(kQuipStore), store) << at;
        EXPECT_EQ(FileText(kQuipLog), full_log) << at;
      }
    }
    EXPECT_GT(refused, 0) << stored;
    EXPECT_GT(taken, 0) << stored;
  }
}

}  // namespace
