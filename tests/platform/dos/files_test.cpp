#include "platform/dos/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/fixtures/dos_fixture.h"

namespace {

using dos::DosError;
using dos_testing::DosTest;
using dos_testing::LockedElsewhere;

TEST_F(DosTest, ResolvesEachComponentIgnoringCase) {
  MakeFile("Bbs/Node1/door.sys", "x");
  struct Case {
    const char* dos;
    const char* host;  // below the scratch directory
  };
  const Case cases[] = {
      {"C:\\BBS\\NODE1\\DOOR.SYS", "/Bbs/Node1/door.sys"},
      {"c:\\bbs\\node1\\Door.Sys", "/Bbs/Node1/door.sys"},
      {"C:BBS/NODE1/DOOR.SYS", "/Bbs/Node1/door.sys"},
      {"C:\\\\BBS\\.\\NODE1\\", "/Bbs/Node1"},
      {"C:\\BBS\\NODE1\\NEW.TXT", "/Bbs/Node1/NEW.TXT"},  // new files keep the name as given
      {"C:\\BBS\\NODE2\\DOOR.SYS", "/Bbs/NODE2/DOOR.SYS"},
      {"C:", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    const dos::HostPath path = dos::ResolvePath(c.dos);
    EXPECT_EQ(path.error, DosError::kNone);
    EXPECT_EQ(path.path, root_ + c.host);
  }
}

TEST_F(DosTest, PrefersTheExactSpellingAmongCaseTwins) {
  MakeFile("DOOR.SYS", "upper");
  MakeFile("door.sys", "lower");
  MakeFile("Door.Sys", "mixed");
  EXPECT_EQ(dos::ResolvePath("C:\\door.sys").path, root_ + "/door.sys");
  EXPECT_EQ(dos::ResolvePath("C:\\Door.Sys").path, root_ + "/Door.Sys");
  // No exact spelling: the first in byte order, every time.
  EXPECT_EQ(dos::ResolvePath("C:\\dOOR.SYS").path, root_ + "/DOOR.SYS");
}

TEST_F(DosTest, PathsWithoutDriveAreHostPaths) {
  MakeFile("Quips/qv-quips.qps", "x");
  EXPECT_EQ(dos::ResolvePath(root_ + "/QUIPS/QV-QUIPS.QPS").path, root_ + "/Quips/qv-quips.qps");
  EXPECT_EQ(dos::ResolvePath("qv-quips.log").path, "qv-quips.log");
}

TEST_F(DosTest, RefusesAnUnmappedDriveAndLeavingTheDrive) {
  const dos::HostPath path = dos::ResolvePath("D:\\BBS\\DOOR.SYS");
  EXPECT_EQ(path.error, DosError::kInvalidDrive);
  EXPECT_EQ(path.message,
            "Drive D: is not mapped; set TQ_DRIVE_D to the directory that stands for it.");
  std::string bytes;
  EXPECT_EQ(dos::ReadFile("d:DOOR.SYS", bytes), DosError::kInvalidDrive);
  EXPECT_EQ(dos::ReplaceFile("D:\\X", "y"), DosError::kInvalidDrive);

  EXPECT_EQ(dos::ResolvePath("C:\\..\\etc\\passwd").error, DosError::kPathNotFound);
  MakeFile("bbs/x", "");
  EXPECT_EQ(dos::ResolvePath("C:\\BBS\\..\\X").error, DosError::kNone);
}

TEST_F(DosTest, ReadFileCapsAndReportsAsDos) {
  MakeFile("bbs/big.txt", std::string(5000, 'b'));
  std::string bytes = "stale";
  EXPECT_EQ(dos::ReadFile("C:\\BBS\\BIG.TXT", bytes, 1000), DosError::kNone);
  EXPECT_EQ(bytes, std::string(1000, 'b'));
  EXPECT_EQ(dos::ReadFile("C:\\BBS\\BIG.TXT", bytes), DosError::kNone);
  EXPECT_EQ(bytes.size(), 5000u);

  EXPECT_EQ(dos::ReadFile("C:\\BBS", bytes), DosError::kAccessDenied);
  EXPECT_EQ(dos::ReadFile("C:\\BBS\\NONE.TXT", bytes), DosError::kFileNotFound);
  EXPECT_EQ(dos::ReadFile("C:\\NONE\\NONE.TXT", bytes), DosError::kPathNotFound);
  EXPECT_TRUE(bytes.empty());
  ASSERT_EQ(mkfifo((root_ + "/pipe").c_str(), 0600), 0);
  EXPECT_EQ(dos::ReadFile("C:\\PIPE", bytes), DosError::kAccessDenied);  // and does not hang
}

TEST(SplitLines, AcceptsEveryLineEnd) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(dos::SplitLines(""), Lines{});
  EXPECT_EQ(dos::SplitLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(dos::SplitLines("a\r\n"), Lines{"a"});
  EXPECT_EQ(dos::SplitLines("a\n\r\n\rb"), (Lines{"a", "", "", "b"}));
  EXPECT_EQ(dos::SplitLines("\r\r\n"), (Lines{"", ""}));
  EXPECT_EQ(dos::SplitLines(std::string("x\0y\n", 4)), Lines{std::string("x\0y", 3)});
}

// Line by line from the file gives what splitting the whole file gives, with line ends split
// between two reads and a file cut at its size limit.
TEST_F(DosTest, LineReaderSplitsAsSplitLines) {
  const std::string long_line(16383, 'L');  // its CR ends one read, the LF starts the next
  const std::string texts[] = {"",
                               "a\r\nb\nc\rd",
                               "a\n\r\n\rb\r\n",
                               "\r\r\n",
                               long_line + "\r\nnext\r\n",
                               long_line + "\r\rafter\n",
                               std::string(40000, 'w') + "\r\n" + std::string(5, 'v')};
  for (const std::string& text : texts) {
    for (const std::size_t limit : {std::size_t{1} << 20, std::size_t{16385}, std::size_t{3}}) {
      SCOPED_TRACE(testing::Message() << text.size() << " bytes, limit " << limit);
      MakeFile("store.qps", text);
      std::string bytes;
      ASSERT_EQ(dos::ReadFile("C:\\STORE.QPS", bytes, limit), DosError::kNone);
      dos::LineReader reader("C:\\STORE.QPS", limit);
      std::vector<std::string> lines;
      for (std::string line; reader.Next(line);) lines.push_back(line);
      EXPECT_EQ(reader.error(), DosError::kNone);
      EXPECT_EQ(lines, dos::SplitLines(bytes));
    }
  }
}

// The whole of a file past the usual limit, in bounded pieces: a line longer than the line
// limit gives its first bytes, even across reads, and the next line follows it.
TEST_F(DosTest, LineReaderTakesTheWholeFileAndCutsOverlongLines) {
  MakeFile("store.qps", "abcdefghijkl\r\nxy\r\n" + std::string(40000, 'w') + "\r\nv\r\n" +
                            std::string(3 << 20, 'm') + "\nlast");
  dos::LineReader reader("C:\\STORE.QPS", dos::kWholeFile, 8);
  std::vector<std::string> lines;
  for (std::string line; reader.Next(line);) lines.push_back(line);
  EXPECT_EQ(reader.error(), DosError::kNone);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"abcdefgh", "xy", "wwwwwwww", "v", "mmmmmmmm", "last"}));
}

// The file as it was when opened: what is appended or renamed over it later is not read.
TEST_F(DosTest, LineReaderReadsTheFileAsOpened) {
  MakeFile("store.qps", "one\r\ntwo\r\n");
  dos::LineReader appended("C:\\STORE.QPS");
  ASSERT_EQ(dos::AppendFile("C:\\STORE.QPS", "three\r\n"), DosError::kNone);
  dos::LineReader replaced("C:\\STORE.QPS");
  ASSERT_EQ(dos::ReplaceFile("C:\\STORE.QPS", "new\r\n"), DosError::kNone);
  std::string line, all;
  while (appended.Next(line)) all += line + "|";
  EXPECT_EQ(all, "one|two|");
  all.clear();
  while (replaced.Next(line)) all += line + "|";
  EXPECT_EQ(all, "one|two|three|");

  dos::LineReader missing("C:\\NONE.QPS");
  EXPECT_EQ(missing.error(), DosError::kFileNotFound);
  EXPECT_FALSE(missing.Next(line));
  dos::LineReader directory("C:\\");
  EXPECT_EQ(directory.error(), DosError::kAccessDenied);
}

TEST_F(DosTest, ReplaceFileKeepsPermissionsAndTheCaseOfTheOldName) {
  MakeFile("quips.qps", "old");
  ASSERT_EQ(chmod((root_ + "/quips.qps").c_str(), 0640), 0);
  EXPECT_EQ(dos::ReplaceFile("C:\\QUIPS.QPS", "new\r\n"), DosError::kNone);
  EXPECT_EQ(HostFile("quips.qps"), "new\r\n");
  struct stat st {};
  ASSERT_EQ(stat((root_ + "/quips.qps").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const mode_t mask = umask(027);
  EXPECT_EQ(dos::ReplaceFile("C:\\FRESH.TXT", "f"), DosError::kNone);
  umask(mask);
  ASSERT_EQ(stat((root_ + "/FRESH.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // 0644 less the umask
  // Nothing but the two files: no temporary left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 2);
  EXPECT_EQ(dos::ReplaceFile("C:\\NONE\\X.TXT", "x"), DosError::kPathNotFound);
}

TEST_F(DosTest, FailedReplaceLeavesTheOldFileWhole) {
  MakeFile("store.qps", "the old quips");
  // A file-size limit makes the write fail, whoever runs the test.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(dos::ReplaceFile("C:\\STORE.QPS", "a much longer new text") == DosError::kIo ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(HostFile("store.qps"), "the old quips");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1);
}

TEST_F(DosTest, ReplaceInAReadOnlyDirectoryIsRefused) {
  MakeFile("store.qps", "the old quips");
  ASSERT_EQ(chmod(root_.c_str(), 0555), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Permissions do not stop root, so a root run tries it as nobody.
    if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
    _exit(dos::ReplaceFile("C:\\STORE.QPS", "new") == DosError::kAccessDenied ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(root_.c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(HostFile("store.qps"), "the old quips");
}

// Runs body in a child process and returns its exit code (-1 when it did not exit).
template <typename Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST_F(DosTest, ReplaceThroughASymbolicLinkReplacesTheFileItPointsTo) {
  struct Case {
    const char* link;    // in door/, what DOOR.SYS there points to
    const char* target;  // the file that must get the content, below the scratch directory
  } cases[] = {
      {"../board/node1/DOOR.SYS", "board/node1/DOOR.SYS"},  // relative to the link's folder
      {"/board/node1/DOOR.SYS", "board/node1/DOOR.SYS"},    // absolute (root_ put in front)
      {"hop", "board/node1/DOOR.SYS"},                      // door/hop is a link again
      {"../board/node1/NEW.SYS", "board/node1/NEW.SYS"},    // dangling: the file is made there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    std::filesystem::remove_all(root_ + "/door");
    std::filesystem::remove_all(root_ + "/board");
    MakeFile("board/node1/DOOR.SYS", "old");
    ASSERT_EQ(chmod((root_ + "/board/node1/DOOR.SYS").c_str(), 0600), 0);
    std::filesystem::create_directories(root_ + "/door");
    const std::string link = c.link[0] == '/' ? root_ + c.link : c.link;
    ASSERT_EQ(symlink(link.c_str(), (root_ + "/door/DOOR.SYS").c_str()), 0);
    ASSERT_EQ(symlink("../board/node1/DOOR.SYS", (root_ + "/door/hop").c_str()), 0);

    EXPECT_EQ(dos::ReplaceFile("C:\\DOOR\\DOOR.SYS", "new"), DosError::kNone);
    EXPECT_EQ(HostFile(c.target), "new");
    EXPECT_TRUE(S_ISLNK(StatOf(root_ + "/door/DOOR.SYS").st_mode));
    EXPECT_EQ(StatOf(root_ + "/" + c.target).st_mode & 07777,
              std::string(c.target).ends_with("NEW.SYS") ? 0644u & ~0022u : 0600u);
    // No temporary left behind in either folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ + "/door"), {}), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ + "/board/node1"), {}),
              std::string(c.target).ends_with("NEW.SYS") ? 2 : 1);
  }
}

TEST_F(DosTest, ReplaceThroughALinkLoopIsRefused) {
  ASSERT_EQ(symlink("B.SYS", (root_ + "/A.SYS").c_str()), 0);
  ASSERT_EQ(symlink("A.SYS", (root_ + "/B.SYS").c_str()), 0);
  EXPECT_EQ(dos::ReplaceFile("C:\\A.SYS", "new"), DosError::kPathNotFound);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 2);
}

TEST_F(DosTest, HardLinkedFileIsRewrittenSoEveryNameSeesIt) {
  MakeFile("board/DOOR.SYS", "the board's old content");
  ASSERT_EQ(link((root_ + "/board/DOOR.SYS").c_str(), (root_ + "/DOOR.SYS").c_str()), 0);
  const ino_t inode = StatOf(root_ + "/DOOR.SYS").st_ino;
  for (const char* content : {"a longer new content than the old one was", "short"}) {
    EXPECT_EQ(dos::ReplaceFile("C:\\DOOR.SYS", content), DosError::kNone);
    EXPECT_EQ(HostFile("board/DOOR.SYS"), content);
    EXPECT_EQ(HostFile("DOOR.SYS"), content);
    EXPECT_EQ(StatOf(root_ + "/DOOR.SYS").st_ino, inode);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 2);
}

TEST_F(DosTest, FailedRewriteOfAHardLinkedFileLeavesTheOldContent) {
  const std::string old = "the board's old content, thirty-nine b";
  struct Case {
    std::size_t new_size;
    rlim_t limit;  // bytes any file may have
  } cases[] = {
      {100, 50},  // no room for the longer content: nothing changes
      {30, 10},   // the write stops after 10 bytes: those are put back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.new_size);
    std::filesystem::remove_all(root_ + "/board");
    std::filesystem::remove(root_ + "/DOOR.SYS");
    MakeFile("board/DOOR.SYS", old);
    ASSERT_EQ(link((root_ + "/board/DOOR.SYS").c_str(), (root_ + "/DOOR.SYS").c_str()), 0);
    EXPECT_EQ(InChild([&] {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{c.limit, c.limit};
                setrlimit(RLIMIT_FSIZE, &limit);
                return dos::ReplaceFile("C:\\DOOR.SYS", std::string(c.new_size, 'n')) ==
                               DosError::kIo
                           ? 0
                           : 1;
              }),
              0);
    EXPECT_EQ(HostFile("DOOR.SYS"), old);
    EXPECT_EQ(HostFile("board/DOOR.SYS"), old);
  }
}

TEST_F(DosTest, ReplaceKeepsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another owner";
  MakeFile("DOOR.SYS", "old");
  const std::string path = root_ + "/DOOR.SYS";
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  EXPECT_EQ(dos::ReplaceFile("C:\\DOOR.SYS", "new"), DosError::kNone);
  EXPECT_EQ(StatOf(path).st_uid, 65534u);
  EXPECT_EQ(StatOf(path).st_gid, 65534u);

  // A door that may write the file, but not give a new one away (folder 0777) or not make one
  // beside it (0755), rewrites it in place.
  ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  for (const mode_t folder : {0777, 0755}) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(chmod(root_.c_str(), folder), 0);
    const ino_t inode = StatOf(path).st_ino;
    EXPECT_EQ(InChild([] {
                if (setgid(65534) != 0 || setuid(65534) != 0) return 2;
                return dos::ReplaceFile("C:\\DOOR.SYS", "newer") == DosError::kNone ? 0 : 1;
              }),
              0);
    chmod(root_.c_str(), 0755);
    EXPECT_EQ(HostFile("DOOR.SYS"), "newer");
    EXPECT_EQ(StatOf(path).st_uid, 0u);
    EXPECT_EQ(StatOf(path).st_ino, inode);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1);
    MakeFile("DOOR.SYS", "old");
  }
}

TEST_F(DosTest, AppendCreatesThenAppendsAndDeleteRemoves) {
  EXPECT_EQ(dos::AppendFile("C:\\QUIPS.LOG", "one\r\n"), DosError::kNone);
  EXPECT_EQ(dos::AppendFile("c:\\quips.log", "two\r\n"), DosError::kNone);
  EXPECT_EQ(HostFile("QUIPS.LOG"), "one\r\ntwo\r\n");
  EXPECT_EQ(dos::AppendFile("C:\\NONE\\X.LOG", "x"), DosError::kPathNotFound);
  EXPECT_EQ(dos::DeleteFile("C:\\Quips.Log"), DosError::kNone);
  EXPECT_EQ(dos::DeleteFile("C:\\QUIPS.LOG"), DosError::kFileNotFound);
}

TEST_F(DosTest, FileLockHoldsAgainstOtherProcesses) {
  const std::string path = root_ + "/QUIPS.QPS";
  {
    dos::FileLock lock("C:\\QUIPS.QPS");
    ASSERT_EQ(lock.error(), DosError::kNone);
    EXPECT_TRUE(std::filesystem::exists(path));  // created empty
    EXPECT_TRUE(LockedElsewhere(path));
    // Reading the file through another descriptor must not drop the lock.
    std::string bytes;
    EXPECT_EQ(dos::ReadFile("C:\\QUIPS.QPS", bytes), DosError::kNone);
    EXPECT_TRUE(LockedElsewhere(path));
  }
  EXPECT_FALSE(LockedElsewhere(path));
  EXPECT_EQ(dos::FileLock("Z:\\X").error(), DosError::kInvalidDrive);
}

TEST_F(DosTest, FileLockWaitsAndFollowsAReplacedFile) {
  const std::string path = root_ + "/quips.qps";
  MakeFile("quips.qps", "0");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  std::optional<dos::FileLock> lock;
  lock.emplace("C:\\QUIPS.QPS");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The parent's lock belongs to its open file, which the child shares until it lets go.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != ready[0] && fd != ready[1] && fd != done[1]) close(fd);
    char c = 0;
    (void)!write(ready[1], &c, 1);
    dos::FileLock waiting("C:\\QUIPS.QPS");  // blocks until the parent lets go
    std::string bytes;
    dos::ReadFile("C:\\QUIPS.QPS", bytes);
    (void)!write(done[1], bytes.data(), bytes.size());
    char wait_for_parent;
    (void)!read(ready[0], &wait_for_parent, 1);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  usleep(100000);  // give the child time to block on the lock
  // The holder replaces the file, so the child's lock on the old one guards nothing.
  EXPECT_EQ(dos::ReplaceFile("C:\\QUIPS.QPS", "1"), DosError::kNone);
  lock.reset();
  char seen = 0;
  ASSERT_EQ(read(done[0], &seen, 1), 1);
  EXPECT_EQ(seen, '1');
  EXPECT_TRUE(LockedElsewhere(path));  // the child holds the lock on the new file
  (void)!write(ready[1], &c, 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(LockedElsewhere(path));
}

int watched = 0;

// Another program keeps its lock: the wait watches the line between tries and ends at its bound.
TEST_F(DosTest, FileLockHeldByAnotherProgramIsWaitedForWithABound) {
  MakeFile("quips.qps", "");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open((root_ + "/quips.qps").c_str(), O_RDWR);
    flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char c = fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    char until;
    (void)!read(done[0], &until, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  watched = 0;
  const dos::FileLock lock(
      "C:\\QUIPS.QPS", [] { ++watched; }, 1);
  EXPECT_EQ(lock.error(), DosError::kAccessDenied);
  EXPECT_EQ(lock.problem(), "C:\\QUIPS.QPS is locked by another program");
  EXPECT_GT(watched, 0);
  (void)!write(done[1], &c, 1);
  waitpid(holder, nullptr, 0);
}

TEST_F(DosTest, PipeInAFilesPlaceIsRefusedWithoutWaiting) {
  alarm(60);  // an open that waits for the pipe's other end would hang the test
  ASSERT_EQ(mkfifo((root_ + "/quips.qps").c_str(), 0644), 0);
  const dos::FileLock lock("C:\\QUIPS.QPS");
  EXPECT_EQ(lock.error(), DosError::kAccessDenied);
  EXPECT_EQ(lock.problem(), "C:\\QUIPS.QPS is not a regular file");
  EXPECT_EQ(dos::AppendFile("C:\\QUIPS.QPS", "x"), DosError::kAccessDenied);
  alarm(0);
}

}  // namespace
