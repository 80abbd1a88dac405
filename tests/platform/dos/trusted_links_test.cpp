// Symbolic links on a shared machine: the door, as root or as its own user, follows a link only
// when the link is its user's, root's, or the folder owner's; a link another user planted in a
// folder they may write is refused by every file operation, and the file it points to stays as
// it was, byte for byte and mode.
#include "platform/dos/trusted_links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dos/file_group.h"
#include "platform/dos/files.h"
#include "tests/fixtures/dos_fixture.h"
#include "tests/fixtures/other_users.h"

namespace {

using dos::DosError;
using testing_support::kDoorUser;
using testing_support::kOtherUser;

class TrustedLinksTest : public dos_testing::DosTest {
 protected:
  // A folder `node` (owned by folder_owner, which anyone may write) holding FILE, a link of
  // link_owner's to a private file of the door's user in a folder only that user may enter.
  void Build(uid_t door, uid_t folder_owner, uid_t link_owner) {
    std::filesystem::remove_all(Node());
    std::filesystem::remove_all(Private());
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    ASSERT_TRUE(std::filesystem::create_directory(Node()));
    ASSERT_TRUE(testing_support::GiveTo(Node(), folder_owner));
    ASSERT_EQ(chmod(Node().c_str(), folder_owner == kOtherUser ? 0755 : 0777), 0);
    ASSERT_TRUE(std::filesystem::create_directory(Private()));
    ASSERT_TRUE(testing_support::GiveTo(Private(), door));
    ASSERT_EQ(chmod(Private().c_str(), 0700), 0);
    MakeFile("private/secret", kSecret);
    ASSERT_TRUE(testing_support::GiveTo(Secret(), door));
    ASSERT_EQ(chmod(Secret().c_str(), 0600), 0);
    ASSERT_EQ(symlink("../private/secret", Link().c_str()), 0);
    ASSERT_TRUE(testing_support::GiveTo(Link(), link_owner));
  }
  std::string Node() const { return root_ + "/node"; }
  std::string Private() const { return root_ + "/private"; }
  std::string Secret() const { return root_ + "/private/secret"; }
  std::string Link() const { return root_ + "/node/FILE"; }

  static constexpr const char* kSecret = "the door user's own\r\n";
  static constexpr const char* kName = "C:\\NODE\\FILE";
};

// What a file operation does through the link, as the door runs it: its result, and what it
// must have made of the private file when the link is followed.
struct Operation {
  const char* name;
  std::function<std::string()> run;  // the DOS error, then what the operation saw
  std::string followed;              // the private file afterwards
};

std::string Result(DosError error, const std::string& seen = "") {
  return std::to_string(static_cast<int>(error)) + " " + seen;
}

TEST_F(TrustedLinksTest, OnlyLinksOfTheDoorsUserRootOrTheFoldersOwnerAreFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can be the two other users";
  const std::string secret = kSecret;
  const Operation operations[] = {
      {"ReadFile",
       [] {
         std::string bytes;
         const DosError error = dos::ReadFile(kName, bytes);
         return Result(error, bytes);
       },
       secret},
      {"LineReader",
       [] {
         dos::LineReader reader(kName);
         std::string line;
         reader.Next(line);
         return Result(reader.error(), line);
       },
       secret},
      {"ReplaceFile", [] { return Result(dos::ReplaceFile(kName, "new\r\n")); }, "new\r\n"},
      {"AppendFile", [] { return Result(dos::AppendFile(kName, "more\r\n")); },
       secret + "more\r\n"},
      {"FileLock",
       [] {
         const dos::FileLock lock(kName, nullptr, 0);
         return Result(lock.error(), lock.problem());
       },
       secret},
      {"AppendToFileGroup",
       [] {
         std::string error;
         return Result(dos::AppendToFileGroup({{kName, "more\r\n"}}, error), error);
       },
       secret + "more\r\n"},
      {"ReplaceFileGroup",
       [] {
         std::string error;
         return Result(dos::ReplaceFileGroup({{kName, "new\r\n"}}, error), error);
       },
       "new\r\n"},
  };
  for (const uid_t door : {uid_t{0}, kDoorUser}) {
    // Whose link it is, and whose the folder it sits in.
    const struct {
      const char* name;
      uid_t folder_owner, link_owner;
      bool followed;
    } owners[] = {
        {"the door's user's link", door, door, true},
        {"root's link", door, 0, true},
        {"the link of the folder's owner", kOtherUser, kOtherUser, true},
        {"another user's link in the door's folder", door, kOtherUser, false},
        {"another user's link in root's folder", 0, kOtherUser, false},
    };
    for (const auto& owner : owners) {
      for (const Operation& operation : operations) {
        SCOPED_TRACE(std::string(operation.name) + " through " + owner.name + ", the door as uid " +
                     std::to_string(door));
        Build(door, owner.folder_owner, owner.link_owner);
        const std::string done = testing_support::AsUser(door, operation.run);
        struct stat kept {};
        ASSERT_EQ(stat(Secret().c_str(), &kept), 0);
        if (owner.followed) {
          EXPECT_TRUE(done.starts_with("0 ")) << done;
          EXPECT_EQ(HostFile("private/secret"), operation.followed);
        } else {
          const std::string refused =
              Link() + " is a symbolic link of another user (uid 65534): not followed";
          EXPECT_EQ(done.substr(0, 2), "5 ") << done;
          // What the operation tells the sysop, where it tells anything.
          if (done.size() > 2) {
            EXPECT_EQ(done.substr(2), refused);
          }
          EXPECT_EQ(dos::ResolvePath(kName).message, refused);
          EXPECT_EQ(HostFile("private/secret"), secret);
          EXPECT_EQ(kept.st_mode & 07777, 0600u);
        }
        EXPECT_EQ(kept.st_uid, door);
        // The link is still there, and nothing new came beside either file.
        struct stat link {};
        ASSERT_EQ(lstat(Link().c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Node()), {}), 1);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Private()), {}), 1);
      }
    }
  }
}

// A refused link anywhere on the way refuses the path: a folder of the path, or a hop of a
// chain that began with a trusted link. A deletion removes a trusted link itself and leaves a
// refused one.
TEST_F(TrustedLinksTest, EveryLinkOnTheWayIsJudged) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can be the two other users";
  Build(0, 0, kOtherUser);
  ASSERT_EQ(symlink("node", (root_ + "/hop").c_str()), 0);  // root's: trusted
  ASSERT_EQ(symlink("private", (root_ + "/node/folder").c_str()), 0);
  ASSERT_TRUE(testing_support::GiveTo(root_ + "/node/folder", kOtherUser));
  ASSERT_EQ(symlink("../node/FILE", (root_ + "/private/chain").c_str()), 0);  // to the refused

  const struct {
    const char* name;
    std::string link;  // the link refused
  } cases[] = {
      {"C:\\HOP\\FILE", Link()},
      {"C:\\NODE\\FOLDER\\SECRET", root_ + "/node/folder"},
      {"C:\\PRIVATE\\CHAIN", Link()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const dos::HostPath host = dos::ResolvePath(c.name);
    EXPECT_EQ(host.error, DosError::kAccessDenied);
    EXPECT_EQ(host.message,
              c.link + " is a symbolic link of another user (uid 65534): not followed");
    EXPECT_EQ(dos::ReplaceFile(c.name, "new"), DosError::kAccessDenied);
    EXPECT_EQ(dos::DeleteFile(c.name), DosError::kAccessDenied);
  }
  EXPECT_EQ(HostFile("private/secret"), kSecret);
  EXPECT_TRUE(std::filesystem::is_symlink(Link()));

  const dos::HostPath trusted = dos::ResolvePath("C:\\HOP\\..\\PRIVATE\\SECRET");
  EXPECT_EQ(trusted.error, DosError::kNone);
  EXPECT_EQ(trusted.target, Secret());
  ASSERT_TRUE(testing_support::GiveTo(Link(), 0));
  EXPECT_EQ(dos::DeleteFile(kName), DosError::kNone);
  EXPECT_FALSE(std::filesystem::exists(Link()));
  EXPECT_EQ(HostFile("private/secret"), kSecret);
}

}  // namespace
