// The sysop's monitor on a shared machine: another user plants the monitor folder, or a socket
// that answers like a door, and the real quips-monitor, run as the sysop's user and as root,
// refuses each with one line and sends them nothing. Run as root, switching to two other users.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program_copy.h"
#include "tests/fixtures/other_users.h"

namespace {

namespace fs = std::filesystem;

// The sysop's user and another one, numbered apart from any other test's.
const uid_t kSysop = 61000 + 2 * static_cast<uid_t>(getpid() % 1000);
const uid_t kOther = kSysop + 1;

std::string ReadAll(int descriptor) {
  std::string text;
  char bytes[4096];
  ssize_t n;
  while ((n = read(descriptor, bytes, sizeof bytes)) > 0) text.append(bytes, n);
  return text;
}

// Runs as `user` and as a door would, listening at `socket` once `prepare` has run: it answers
// a list with a status full of terminal sequences and an attach with a password prompt of its
// own. Every byte a monitor sends it comes back through Received.
class FakeDoor {
 public:
  FakeDoor(
      uid_t user, const std::string& socket, const std::function<void()>& prepare = [] {}) {
    int ready[2], report[2];
    if (pipe(ready) != 0 || pipe(report) != 0) throw std::runtime_error("pipe");
    process_ = fork();
    if (process_ == 0) {
      close(ready[0]);
      close(report[0]);
      if (!testing_support::BecomeUser(user)) _exit(120);
      prepare();
      Serve(socket, ready[1], report[1]);
    }
    close(ready[1]);
    close(report[1]);
    report_ = report[0];
    char byte = 0;
    listening_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~FakeDoor() {
    kill(process_, SIGKILL);
    waitpid(process_, nullptr, 0);
    close(report_);
  }
  FakeDoor(const FakeDoor&) = delete;
  FakeDoor& operator=(const FakeDoor&) = delete;

  bool listening() const { return listening_; }
  // What monitors sent it so far.
  std::string Received() {
    std::string bytes;
    pollfd fd{report_, POLLIN, 0};
    char buffer[256];
    while (poll(&fd, 1, 100) > 0) {
      const ssize_t n = read(report_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, n);
    }
    return bytes;
  }

 private:
  [[noreturn]] static void Serve(const std::string& path, int ready, int report) {
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0777) != 0 || listen(listener, 8) != 0)
      _exit(121);
    if (write(ready, "r", 1) != 1) _exit(122);
    for (;;) {
      const int s = accept(listener, nullptr, nullptr);
      if (s < 0) continue;
      char request = 0;
      pollfd fd{s, POLLIN, 0};
      if (poll(&fd, 1, 2000) > 0 && read(s, &request, 1) == 1) {
        if (write(report, &request, 1) != 1) _exit(123);
        std::string reply;
        if (request == 'L') {
          reply = std::string("S1\t\x1b]0;owned\x07\x1b[2JPAT SYSOP\t60\tat the question\x1b[8m\n");
        } else {
          const std::string prompt = "Enter the sysop password:";
          reply = std::string("M\0C\0\0", 5) + static_cast<char>(prompt.size()) + '\0';
          for (const char c : prompt) reply += std::string{c, '\x0f'};
          reply += std::string("P\0\x1a\x01U", 5);
        }
        [[maybe_unused]] const ssize_t sent = send(s, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
      close(s);
    }
  }

  pid_t process_ = -1;
  int report_ = -1;
  bool listening_ = false;
};

struct MonitorRun {
  int exit_status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

class MonitorTrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root can be two other users";
    char pattern[] = "/tmp/quips-monitor-trust-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    // The users reach the folders the cases make in it.
    fs::permissions(base_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    monitor_ = door_test::CopyOthersMayRun(QUIPS_MONITOR_BINARY);
    fs::remove_all(Default());
  }
  void TearDown() override {
    if (base_.empty()) return;
    fs::remove_all(Default());
    fs::remove_all(base_);
  }

  // The sysop's temporary-folder default.
  static std::string Default() { return "/tmp/quips-monitor-" + std::to_string(kSysop); }
  // A folder of `owner` with `mode` in the scratch folder.
  std::string Folder(const std::string& name, uid_t owner, mode_t mode) const {
    const std::string path = base_ + "/" + name;
    fs::create_directory(path);
    EXPECT_EQ(chown(path.c_str(), owner, owner), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }

  // quips-monitor with `arguments`, as `user`, with only `environment` set.
  MonitorRun Monitor(uid_t user, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) const {
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    const pid_t child = fork();
    if (child == 0) {
      setsid();  // no terminal of the test's to attach on
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
      if (!testing_support::BecomeUser(user)) _exit(120);
      std::vector<char*> argv{const_cast<char*>(monitor_.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<std::string> settings = environment;
      settings.push_back("PATH=/usr/bin:/bin");
      std::vector<char*> envp;
      for (const std::string& e : settings) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      execve(monitor_.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    MonitorRun run;
    run.output = ReadAll(out[0]);
    run.errors = ReadAll(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::string base_;
  std::string monitor_;
};

std::string User(uid_t user) { return "user " + std::to_string(user); }

std::string FolderRefused(const std::string& folder, const std::string& why) {
  std::string line = "The monitor folder ( " + folder + " ) is refused: " + why + ".";
  if (folder == "/tmp/quips-monitor-" + std::to_string(kSysop))
    line +=
        " Another user may have made it first: give the doors and the monitor TQ_MONITOR "
        "set to a folder of your own, or XDG_RUNTIME_DIR (your runtime folder, such as "
        "/run/user/" +
        std::to_string(kSysop) + ").";
  return line + "\n";
}

std::string SocketRefused(const std::string& socket, uid_t listener, uid_t owner) {
  return "The door socket ( " + socket + " ) is refused: a process of " + User(listener) +
         " listens on it, not one of " + User(owner) + ", who owns the folder.\n";
}

// What the monitor makes of what was planted, run as the sysop's user and as root: one line
// for each refused folder or socket, no door listed or attached, not one byte sent to it.
TEST_F(MonitorTrustTest, APlantedFolderOrAnotherUsersSocketIsRefusedWithOneLine) {
  struct Case {
    std::string name;
    std::function<std::unique_ptr<FakeDoor>()> plant;  // by the other user, mostly
    uid_t monitor_user;
    std::vector<std::string> environment;
    std::string refusal;  // standard error before the monitor's own answer
    std::string where;    // the folders it looked in
  };
  const std::string planted = Default();
  const std::string runtime = base_ + "/runtime";
  const std::string own = base_ + "/own";
  const std::string stolen_socket = own + "/node1.1";
  // The other user makes the sysop's default folder, open to all, and listens in it.
  const auto plant_default = [&](mode_t mode) {
    return [&, mode] {
      return std::make_unique<FakeDoor>(kOther, planted + "/node1.1", [&, mode] {
        mkdir(planted.c_str(), 0700);
        chmod(planted.c_str(), mode);
      });
    };
  };
  // Or makes it a link to a folder of its own.
  const auto plant_link = [&] {
    const std::string theirs = Folder("theirs", kOther, 0755);
    fs::create_directory_symlink(theirs, planted);
    lchown(planted.c_str(), kOther, kOther);
    return std::make_unique<FakeDoor>(kOther, theirs + "/node1.1");
  };
  // A process of the other user listens on a socket in the sysop's own folder (root opened it
  // for the moment it took).
  const auto plant_socket = [&] {
    Folder("own", 0, 0777);
    auto door = std::make_unique<FakeDoor>(kOther, stolen_socket);
    Folder("own", kSysop, 0700);
    return door;
  };
  const Case cases[] = {
      {"default folder of another user, 0777",
       plant_default(0777),
       kSysop,
       {},
       FolderRefused(planted, "it belongs to " + User(kOther) + ", not to " + User(kSysop) +
                                  " it is named for"),
       ""},
      {"default folder of another user, 0755",
       plant_default(0755),
       kSysop,
       {},
       FolderRefused(planted, "it belongs to " + User(kOther) + ", not to " + User(kSysop) +
                                  " it is named for"),
       ""},
      {"the same beside an empty runtime folder",
       plant_default(0777),
       kSysop,
       {"XDG_RUNTIME_DIR=" + runtime},
       FolderRefused(planted, "it belongs to " + User(kOther) + ", not to " + User(kSysop) +
                                  " it is named for"),
       runtime + "/quips-monitor"},
      {"default folder as a link",
       plant_link,
       kSysop,
       {},
       FolderRefused(planted, "it is a symbolic link"),
       ""},
      {"root given the planted default",
       plant_default(0755),
       0,
       {"TQ_MONITOR=" + planted},
       FolderRefused(planted, "it belongs to " + User(kOther) + ", not to " + User(kSysop) +
                                  " it is named for"),
       ""},
      {"root given the planted link",
       plant_link,
       0,
       {"TQ_MONITOR=" + planted},
       FolderRefused(planted, "it is a symbolic link"),
       ""},
      {"another user's socket in the sysop's folder",
       plant_socket,
       kSysop,
       {"TQ_MONITOR=" + own},
       SocketRefused(stolen_socket, kOther, kSysop),
       own},
      {"the same seen by root",
       plant_socket,
       0,
       {"TQ_MONITOR=" + own},
       SocketRefused(stolen_socket, kOther, kSysop),
       own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(planted);
    fs::remove_all(own);
    fs::remove_all(base_ + "/theirs");
    fs::remove_all(runtime);
    Folder("runtime", kSysop, 0700);
    const std::unique_ptr<FakeDoor> door = c.plant();
    ASSERT_TRUE(door->listening());

    const MonitorRun list = Monitor(c.monitor_user, {}, c.environment);
    EXPECT_EQ(list.exit_status, 0);
    EXPECT_EQ(list.errors, c.refusal);
    EXPECT_EQ(list.output, c.where.empty() ? "No door is running.\n"
                                           : "No door is running ( " + c.where + " ).\n");
    const MonitorRun attach = Monitor(c.monitor_user, {"1"}, c.environment);
    EXPECT_EQ(attach.exit_status, 1);
    EXPECT_EQ(attach.output, "");
    EXPECT_EQ(attach.errors, c.refusal + (c.where.empty() ? "No door is running on node 1.\n"
                                                          : "No door is running on node 1 ( " +
                                                                c.where + " ).\n"));
    EXPECT_EQ(door->Received(), "");
  }
}

// The same harness with a door of the folder's owner: it is listed, as the sysop and as root,
// and what it sent shows without a single control character; the attach reaches it.
TEST_F(MonitorTrustTest, TheOwnersDoorIsListedWithItsControlCharactersAsPictures) {
  const std::string own = Folder("own", kSysop, 0700);
  FakeDoor door(kSysop, own + "/node1.1");
  ASSERT_TRUE(door.listening());
  for (const uid_t user : {kSysop, uid_t{0}}) {
    SCOPED_TRACE(user);
    const MonitorRun list = Monitor(user, {}, {"TQ_MONITOR=" + own});
    EXPECT_EQ(list.exit_status, 0);
    EXPECT_EQ(list.errors, "");
    EXPECT_EQ(list.output,
              "Node  Process  Caller                     Left  Where\n"
              "   1        1  \u2190]0;owned\u2022\u2190[2JPAT SYSOP      60  at the question"
              "\u2190[8m\n\n"
              "quips-monitor NODE attaches to a node's screen and keyboard; Ctrl-] detaches.\n");
    // Without a terminal the monitor stops once the door has let it in.
    const MonitorRun attach = Monitor(user, {"1"}, {"TQ_MONITOR=" + own});
    EXPECT_EQ(attach.exit_status, 1);
    EXPECT_TRUE(attach.errors.ends_with("The monitor needs a terminal.\n")) << attach.errors;
    EXPECT_EQ(door.Received(), "LLA");  // the attach lists first
  }
}

}  // namespace
