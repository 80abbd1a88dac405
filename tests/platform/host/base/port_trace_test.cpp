/*
 * Drives the emulated serial port through machine::In and machine::Out and compares the trace file
 * with the accesses made. The fixture powers the machine on, attaches a scripted line to COM1 and
 * gives each test its own folder; Accesses() reads the file back and checks its time stamps.
 * OpenPortTrace returns an empty text when the trace is open and a full sentence when it is not.
 * Accesses are recorded between opening and closing, and the file is read after a flush or a
 * close.
 */
#include "platform/host/base/port_trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart.h"
#include "platform/machine/uart_registers.h"
#include "tests/fixtures/files.h"
#include "tests/fixtures/other_users.h"
#include "tests/fixtures/script_line.h"

namespace {

using namespace uart;

// The base address; a register's offset is added to it, so the line status register is at 3F8 + 5
// = 3FD.
constexpr std::uint16_t kCom1 = 0x3F8;

class PortTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    char pattern[] = "/tmp/quips-port-trace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    path_ = root_ + "/ports.trace";
  }
  void TearDown() override {
    // Also reached after a test that closed the trace itself or never opened one, so closing must
    // do no harm then. A test ended early by an assertion would otherwise leave its trace open for
    // the next one.
    host::ClosePortTrace();
    machine::DetachLines();
    std::filesystem::remove_all(root_);
  }

  std::vector<std::string> Lines() const {
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The accesses of the trace without their time stamps, which must rise line by line.
  std::vector<std::string> Accesses() const {
    // Takes a line apart into seconds, six digits of microseconds and the access: "  0.000123 outb
    // 03FB 80 LCR" gives "outb 03FB 80 LCR".
    const std::regex stamped(R"( *(\d+)\.(\d{6}) (.*))");
    std::vector<std::string> accesses;
    double last = 0;
    for (const std::string& line : Lines()) {
      if (line.starts_with("#")) continue;
      std::smatch m;
      if (!std::regex_match(line, m, stamped)) {
        // Not fatal: the test fails, but the remaining lines are still collected and compared.
        ADD_FAILURE() << "not a trace line: " << line;
        continue;
      }
      const double at = std::stod(m[1].str() + "." + m[2].str());
      // Equal stamps pass, as two accesses can fall within one microsecond.
      EXPECT_GE(at, last) << line;
      last = at;
      accesses.push_back(m[3]);
    }
    return accesses;
  }

  testing_support::ScriptLine line_;
  std::string root_, path_;
};

std::string Hex(std::uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

TEST_F(PortTraceTest, EveryAccessIsOneLineNamingTheRegisterItReached) {
  ASSERT_EQ(host::OpenPortTrace(path_), "");
  // While this bit is set, 03F8 and 03F9 reach the divisor instead of the data and interrupt
  // registers. The trace must follow that state: the one port 03F8 appears below as DLL, THR and
  // RBR.
  machine::Out(kCom1 + kLcr, kLcrDlab);
  machine::Out(kCom1 + kDll, 3);
  machine::Out(kCom1 + kDlm, 0);
  const std::uint8_t divisor_low = machine::In(kCom1 + kDll);
  // Clears the divisor bit again; without this the 'A' would go to DLL.
  machine::Out(kCom1 + kLcr, kLcr8DataBits);
  machine::Out(kCom1 + kThr, 'A');
  machine::Out(kCom1 + kFcr, 0);
  const std::uint8_t iir = machine::In(kCom1 + kIir);
  line_.Feed("Z");
  // The byte fed to the line has to arrive in the UART before RBR is read, or 'Z' would not be
  // found there.
  machine::Step();
  const std::uint8_t lsr = machine::In(kCom1 + kLsr);
  const std::uint8_t rbr = machine::In(kCom1 + kRbr);
  machine::Out(kCom1 + kScr, 0x5C);
  const std::uint8_t none = machine::In(0x2FD);  // no UART at COM2
  machine::Out(0x2F8, 0x07);
  // The trace is still open when the file is read below, so buffered lines must be written out
  // first.
  host::FlushPortTrace();
  // Values read are taken from what In returned, so the trace must show the very byte the program
  // got. The two accesses at COM2 end after the value, since no register answers there.
  const std::vector<std::string> expected = {
      "outb 03FB 80 LCR",
      "outb 03F8 03 DLL",
      "outb 03F9 00 DLM",
      "inb  03F8 " + Hex(divisor_low) + " DLL",
      "outb 03FB 03 LCR",
      "outb 03F8 41 THR",
      "outb 03FA 00 FCR",
      "inb  03FA " + Hex(iir) + " IIR",
      "inb  03FD " + Hex(lsr) + " LSR",
      "inb  03F8 " + Hex(rbr) + " RBR",
      "outb 03FF 5C SCR",
      "inb  02FD " + Hex(none),
      "outb 02F8 07",
  };
  EXPECT_EQ(Accesses(), expected);  // flushed, not yet closed
  EXPECT_EQ(divisor_low, 3);
  EXPECT_EQ(rbr, 'Z');
  EXPECT_EQ(none, 0xFF);
  ASSERT_FALSE(Lines().empty());
  EXPECT_TRUE(Lines()[0].starts_with("# Port accesses from ")) << Lines()[0];
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the caller's bytes are in it

  // After the end nothing more is written.
  host::ClosePortTrace();
  machine::Out(kCom1 + kScr, 0x11);
  EXPECT_EQ(Accesses(), expected);
}

TEST_F(PortTraceTest, AFileThatCannotBeMadeIsOneLineAndNoTrace) {
  const std::string missing = root_ + "/no such folder/ports.trace";
  EXPECT_EQ(host::OpenPortTrace(missing),
            "The port trace ( " + missing + " ) cannot be opened: No such file or directory");
  // Without an open trace an access, a flush and a close must still work, and none of them may
  // create the file.
  machine::Out(kCom1 + kScr, 0x11);
  host::FlushPortTrace();
  host::ClosePortTrace();
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// What another user of the machine may have left at the trace's name, in a folder they may
// write: the door, as root or as its own user, opens a file of its own there or nothing, and
// whatever it refuses stays as it was, byte for byte and mode.
TEST_F(PortTraceTest, OnlyAFileOfTheDoorsOwnUserTakesTheTrace) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can be the two other users";
  using testing_support::FileText;
  using testing_support::kOtherUser;
  const std::string shared = root_ + "/shared", private_folder = root_ + "/private";
  const std::string secret = private_folder + "/secret";
  const std::string kSecret = "the door user's own\n";
  struct Case {
    const char* name;
    // Leaves something at path as the other user would (door: the door's user).
    std::function<void(const std::string& path, uid_t door)> plant;
    const char* refused;  // why, after "cannot be opened: "; nullptr: the trace is written
  };
  // The mode is set last and explicitly, because the umask limits what creating the file gives.
  const auto file_of = [](const std::string& path, uid_t owner, mode_t mode) {
    std::ofstream(path) << "an old trace\n";
    testing_support::GiveTo(path, owner);
    chmod(path.c_str(), mode);
  };
  const auto link_of = [](const std::string& to, const std::string& path, uid_t owner) {
    EXPECT_EQ(symlink(to.c_str(), path.c_str()), 0);
    testing_support::GiveTo(path, owner);
  };
  const Case cases[] = {
      {"nothing there", [](const std::string&, uid_t) {}, nullptr},
      {"an old trace of the door's user, readable by all",
       [&](const std::string& path, uid_t door) { file_of(path, door, 0644); }, nullptr},
      {"a file of the other user's",
       [&](const std::string& path, uid_t) { file_of(path, kOtherUser, 0666); },
       "it belongs to another user (uid 65534)"},
      {"the other user's link to a private file of the door's user",
       [&](const std::string& path, uid_t) { link_of(secret, path, kOtherUser); },
       "it is a symbolic link"},
      {"the other user's link to a file not there yet",
       [&](const std::string& path, uid_t) { link_of(private_folder + "/new", path, kOtherUser); },
       "it is a symbolic link"},
      {"a link of the door's own user",
       [&](const std::string& path, uid_t door) { link_of(secret, path, door); },
       "it is a symbolic link"},
      {"a FIFO nobody reads",
       [](const std::string& path, uid_t) {
         EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
         chmod(path.c_str(), 0666);  // any user may open it
         testing_support::GiveTo(path, kOtherUser);
       },
       "it is not a regular file"},
      {"a second name of a file of the door's user",
       [&](const std::string& path, uid_t) { EXPECT_EQ(link(secret.c_str(), path.c_str()), 0); },
       "it has another name as well"},
  };
  // Root matters as much as the plain user: file permissions do not stop root, so a refusal there
  // has to come from the door's own checks.
  for (const uid_t door : {uid_t{0}, testing_support::kDoorUser}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", the door as uid " + std::to_string(door));
      std::filesystem::remove_all(shared);
      std::filesystem::remove_all(private_folder);
      // mkdtemp makes the folder with mode 0700, which would keep the plain user from reaching
      // anything below it.
      ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
      ASSERT_TRUE(std::filesystem::create_directory(shared));
      ASSERT_EQ(chmod(shared.c_str(), 0777), 0);  // not sticky: the kernel follows any link there
      ASSERT_TRUE(std::filesystem::create_directory(private_folder));
      ASSERT_TRUE(testing_support::GiveTo(private_folder, door));
      ASSERT_EQ(chmod(private_folder.c_str(), 0700), 0);
      std::ofstream(secret) << kSecret;
      ASSERT_TRUE(testing_support::GiveTo(secret, door));
      ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
      const std::string path = shared + "/ports.trace";
      c.plant(path, door);
      struct stat before {};
      // Looks at a link itself, not its target. With nothing planted the call fails and before
      // stays zero, so the next line reads no file.
      lstat(path.c_str(), &before);
      // Just regular files are read; opening the FIFO for reading would wait for a writer.
      const std::string content = S_ISREG(before.st_mode) ? FileText(path) : "";

      const std::string told = testing_support::AsUser(
          door,
          [&] {
            const std::string problem = host::OpenPortTrace(path);
            // Made whether or not the trace opened: it must appear in an accepted file and leave a
            // refused one untouched.
            machine::Out(kCom1 + kScr, 0x5C);
            host::ClosePortTrace();
            return problem;
          },
          5);
      struct stat after {};
      ASSERT_EQ(lstat(path.c_str(), &after), 0);
      if (!c.refused) {
        EXPECT_EQ(told, "");
        EXPECT_TRUE(S_ISREG(after.st_mode));
        // The old trace was planted with mode 0644, so taking a file over must also narrow its
        // mode.
        EXPECT_EQ(after.st_mode & 07777, 0600u);
        EXPECT_EQ(after.st_uid, door);
        const std::string trace = FileText(path);
        EXPECT_TRUE(trace.starts_with("# Port accesses from ")) << trace;
        // The leading space and the newline make this a whole access behind its time stamp.
        EXPECT_NE(trace.find(" outb 03FF 5C SCR\n"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("an old trace"), std::string::npos);
      } else {
        EXPECT_EQ(told, "The port trace ( " + path + " ) cannot be opened: " + c.refused);
        // st_mode holds the type as well as the permissions, so a link must still be a link and
        // the FIFO a FIFO.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        if (S_ISREG(after.st_mode)) {
          EXPECT_EQ(FileText(path), content);
        }
      }
      // The door user's private file is as it was, and nothing new came beside it.
      EXPECT_EQ(FileText(secret), kSecret);
      struct stat kept {};
      ASSERT_EQ(stat(secret.c_str(), &kept), 0);
      EXPECT_EQ(kept.st_mode & 07777, 0600u);
      // One entry is the secret itself; a trace written through the link to "new" would make two.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(private_folder), {}), 1);
    }
  }
}

// The machine thread and the program make accesses at once; every one is a whole line.
TEST_F(PortTraceTest, AccessesFromTwoThreadsAreWholeLines) {
  ASSERT_EQ(host::OpenPortTrace(path_), "");
  constexpr int kEach = 2000;
  // kEach needs no capture, being a constant whose value alone is used.
  std::thread uart_side([] {
    for (int i = 0; i < kEach; ++i) machine::In(kCom1 + kLsr);
  });
  // No UART answers at 02FF. The value wraps after 255, so the bytes 00 to FF come round several
  // times.
  for (int i = 0; i < kEach; ++i) machine::Out(0x2FF, static_cast<std::uint8_t>(i));
  uart_side.join();
  // Closed after the join, when neither thread makes accesses, and before the file is read.
  host::ClosePortTrace();
  int lsr_reads = 0, floating_writes = 0;
  for (const std::string& access : Accesses()) {
    // 60 is an idle UART: both transmitter-empty bits set and no byte received. Each match adds
    // one.
    lsr_reads += access == "inb  03FD 60 LSR";
    // "outb 02FF " has 10 characters and the value 2, so a length of 12 shows that nothing of
    // another line was mixed in.
    floating_writes += access.starts_with("outb 02FF ") && access.size() == 12;
  }
  EXPECT_EQ(lsr_reads, kEach);
  EXPECT_EQ(floating_writes, kEach);
}

}  // namespace
