// Links another user of the machine planted in a node's folder they may write, pointing at
// private files of the door's user: the door, run as root, refuses each with one line, writes
// nothing through it and still ends with exit code 0. Links the door's own user and root made
// for shared stores and board folders go on working, with the door run as its own user.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door_texts.h"
#include "remote_caller.h"
#include "tests/fixtures/files.h"
#include "tests/fixtures/other_users.h"

namespace {

using door_test::DoorSysWrittenBack;
using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::kQuipAdded;
using door_test::RemoteCall;
using testing_support::FileText;
using testing_support::kDoorUser;
using testing_support::kOtherUser;
using namespace std::chrono_literals;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A folder only root may enter, with a private file in it.
class PrivateFile {
 public:
  explicit PrivateFile(const std::string& bytes) {
    char pattern[] = "/tmp/quips-private-XXXXXX";
    folder_ = mkdtemp(pattern);
    testing_support::WriteFile(path(), bytes);
    chmod(path().c_str(), 0600);
  }
  ~PrivateFile() { std::filesystem::remove_all(folder_); }
  std::string path() const { return folder_ + "/private"; }

 private:
  std::string folder_;
};

TEST(PlantedLinks, ALinkOfAnotherUserIsRefusedWithOneLineAndItsFileIsUntouched) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can plant links as another user";
  const struct {
    const char* name;      // the door's file the other user turned into a link
    bool at_the_question;  // planted while the door waits for the caller, else before it starts
    // What comes before the refusal in each of the sysop's lines: the quip files are refused
    // when they are read and again when the quip would be stored.
    std::vector<std::string> told;
    bool quip_stored;
  } cases[] = {
      {"DOOR.SYS", false, {""}, false},
      {"DOOR.SYS", true, {""}, true},  // refused at the write-back
      {"qv-quips.qps", false, {"", "Quip not stored: "}, false},
      {"qv-quips.log", false, {"", "Quip not stored: "}, false},
      {"qv-quips.log", true, {"Quip not stored: "}, false},
      {"qv-quips.dat", false, {""}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.at_the_question ? " at the question" : " at the start"));
    // A drop file's shape, so that only the link rule can keep the write-back out of it.
    const PrivateFile secret(door_test::ExampleDoorSys());
    RemoteCall call;
    ASSERT_EQ(chmod(call.directory().c_str(), 0777), 0);  // the other user may write the node
    const std::string link = call.directory() + "/" + c.name;
    const auto plant = [&] {
      std::filesystem::remove(link);
      ASSERT_EQ(symlink(secret.path().c_str(), link.c_str()), 0);
      ASSERT_TRUE(testing_support::GiveTo(link, kOtherUser));
    };
    if (!c.at_the_question) plant();
    call.StartOnSocket();
    const bool starts = std::string(c.name) != "DOOR.SYS" || c.at_the_question;
    if (starts || !call.WaitForExit(3s)) {
      ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
      if (c.at_the_question) plant();
      call.Type("y");
      ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
      call.Type("Planted around\r");
    }
    EXPECT_EQ(call.WaitForExit(), 0);
    const std::string refused =
        std::string(c.name) + " is a symbolic link of another user (uid 65534): not followed\n";
    std::string told;
    for (const std::string& before : c.told) told += before + refused;
    EXPECT_EQ(call.ErrorOutput(), told);
    EXPECT_EQ(FileText(secret.path()), door_test::ExampleDoorSys());
    EXPECT_EQ(ModeOf(secret.path()), 0600u);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    if (std::string(c.name) != "DOOR.SYS") {
      EXPECT_EQ(call.FileText("DOOR.SYS"), DoorSysWrittenBack());
    }
    if (starts) {
      EXPECT_EQ(call.received().find(kQuipAdded) != std::string::npos, c.quip_stored);
    }
    if (c.quip_stored) {
      EXPECT_EQ(call.FileText("qv-quips.qps"), "Planted around\r\n");
    }
  }
}

// The door as its own user: the node's DOOR.SYS is that user's link into the board's folder,
// the quip store root's link to the store every node shares, the log the user's own link.
TEST(PlantedLinks, LinksOfTheDoorsUserAndOfRootKeepWorking) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run the door as another user";
  RemoteCall call;
  const std::string node = call.directory();
  ASSERT_EQ(mkdir((node + "/board").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((node + "/shared").c_str(), 0755), 0);
  ASSERT_EQ(rename((node + "/DOOR.SYS").c_str(), (node + "/board/DOOR.SYS").c_str()), 0);
  call.WriteFile("shared/qv-quips.qps", "Shared quip\r\n");
  call.WriteFile("shared/qv-quips.log", "SOMEONE 06-14-2026 09:00:00\r\n Shared quip\r\n");
  ASSERT_EQ(symlink("board/DOOR.SYS", (node + "/DOOR.SYS").c_str()), 0);
  ASSERT_EQ(symlink("shared/qv-quips.qps", (node + "/qv-quips.qps").c_str()), 0);
  ASSERT_EQ(symlink("shared/qv-quips.log", (node + "/qv-quips.log").c_str()), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(node))
    ASSERT_TRUE(testing_support::GiveTo(entry.path(), kDoorUser)) << entry.path();
  ASSERT_TRUE(testing_support::GiveTo(node, kDoorUser));
  ASSERT_TRUE(testing_support::GiveTo(node + "/qv-quips.qps", 0));  // root's link

  call.RunAsUser(kDoorUser);
  call.StartOnSocket();
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt)) << call.Screen() << call.ErrorOutput();
  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.Type("Through the links\r");
  EXPECT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen() << call.ErrorOutput();
  EXPECT_EQ(call.WaitForExit(), 0);
  EXPECT_EQ(call.ErrorOutput(), "");
  EXPECT_EQ(call.FileText("shared/qv-quips.qps"), "Shared quip\r\nThrough the links\r\n");
  EXPECT_NE(call.FileText("shared/qv-quips.log").find(" Through the links\r\n"), std::string::npos);
  EXPECT_EQ(call.FileText("board/DOOR.SYS"), DoorSysWrittenBack());
  for (const char* name : {"DOOR.SYS", "qv-quips.qps", "qv-quips.log"})
    EXPECT_TRUE(std::filesystem::is_symlink(node + "/" + name)) << name;
}

}  // namespace
