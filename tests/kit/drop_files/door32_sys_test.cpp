// DOOR32.SYS: the file into the caller record, and the line it hands over becoming COM1's,
// with real host lines (a socket pair, a pty) standing in for what the board leaves open.
#include "kit/drop_files/door32_sys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "kit/state/caller_record.h"
#include "kit/state/host_services.h"
#include "kit/terminal/connection.h"
#include "platform/host/lines/attach_lines.h"
#include "platform/machine/machine_thread.h"
#include "support/serial/serial_driver.h"
#include "support/video/window_driver.h"
#include "tests/fixtures/line_test_support.h"
#include "tests/kit/drop_files/drop_file_fixture.h"

namespace {

using drop_file_test::Fixture;

kit::CallerRecord Parsed(std::string_view file, kit::Door32Line* line = nullptr) {
  kit::CallerRecord caller;
  const kit::Door32Line found = kit::ParseDoor32Sys(file, caller);
  if (line) *line = found;
  return caller;
}

TEST(ParseDoor32Sys, RealFilesFromBoards) {
  kit::Door32Line line;
  const kit::CallerRecord telnet = Parsed(Fixture("real_ec2game_talisman.door32"), &line);
  EXPECT_EQ(line.CommType, 2);
  EXPECT_EQ(line.Handle, 8);
  EXPECT_EQ(line.Rate, 38400);
  EXPECT_FALSE(line.RawSocket);
  EXPECT_EQ(telnet.PortSpeed, 38400);
  EXPECT_EQ(telnet.ComPort, 1);
  EXPECT_EQ(telnet.UserRecordNumber, 1);
  EXPECT_EQ(telnet.UserName, "Mason Green");
  EXPECT_EQ(telnet.SecurityLevel, 100);
  EXPECT_EQ(telnet.TimeAllowed, 90);
  EXPECT_EQ(telnet.GraphicsMode, 1);
  EXPECT_EQ(telnet.NodeNumber, 0);  // the last line has no line end

  const kit::CallerRecord local = Parsed(Fixture("real_mg_advent_talisman.door32"), &line);
  EXPECT_EQ(line.CommType, 0);
  EXPECT_EQ(line.Rate, 67600);
  EXPECT_EQ(local.PortSpeed, 1);  // local, whatever the rate "67600" says
  EXPECT_EQ(local.ComPort, 0);
  EXPECT_EQ(local.UserName, "Robbie Whiting");
  EXPECT_EQ(local.NodeNumber, 1);

  // Synchronet's socket carries no telnet; WWIV writes comm type 0 for a remote caller.
  const kit::CallerRecord synchronet = Parsed(Fixture("real_synchronet.door32"), &line);
  EXPECT_EQ(line.CommType, 2);
  EXPECT_EQ(line.Handle, 7);
  EXPECT_TRUE(line.RawSocket);
  EXPECT_EQ(synchronet.UserName, "Rob Swindell");
  EXPECT_EQ(synchronet.PortSpeed, 38400);
  const kit::CallerRecord wwiv = Parsed(Fixture("real_wwiv.door32"), &line);
  EXPECT_EQ(line.CommType, 0);
  EXPECT_EQ(line.Rate, 38400);
  EXPECT_FALSE(line.RawSocket);
  EXPECT_EQ(wwiv.PortSpeed, 1);  // local until a line is set
  EXPECT_EQ(wwiv.UserName, "Rob Fan");
  EXPECT_EQ(wwiv.NodeNumber, 3);

  const kit::CallerRecord test = Parsed(Fixture("real_bbs_sabacc.door32"), &line);
  EXPECT_EQ(line.Handle, 8);
  EXPECT_EQ(test.UserName, "Test Player");
  EXPECT_EQ(test.TimeAllowed, 90);
  EXPECT_EQ(test.NodeNumber, 1);
}

TEST(ParseDoor32Sys, NamesEmulationsAndMissingLines) {
  using namespace std::string_literals;
  const struct {
    std::string file;
    const char* name;
    int graphics, node;
  } cases[] = {
      // Names are whole lines, commas and all; padding goes.
      {"2\r\n8\r\n38400\r\nB\r\n1\r\n  Man, Digital \0\0\r\nmd\r\n10\r\n60\r\n2\r\n3\r\n"s,
       "Man, Digital", 2, 3},
      // No real name: the handle stands in.
      {"2\n8\n38400\nB\n1\n\nAlias\n10\n60\n3\n4\n", "Alias", 1, 4},
      {"2\n8\n38400\nB\n1\nR\nA\n10\n60\n4\n", "R", 1, 1},
      {"2\n8\n38400\nB\n1\nR\nA\n10\n60\n0\n", "R", 0, 1},
      {"2\n8\n38400\nB\n1\nR\nA\n10\n60\n9\n", "R", 0, 1},  // no such emulation: plain
      {"", "", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const kit::CallerRecord caller = Parsed(c.file);
    EXPECT_EQ(caller.UserName, c.name);
    EXPECT_EQ(caller.GraphicsMode, c.graphics);
    EXPECT_EQ(caller.NodeNumber, c.node);
  }
}

// The board's end of the caller's line, and what reaches it.
class Door32Handover : public drop_file_test::DropFileTest {
 protected:
  void SetUp() override {
    DropFileTest::SetUp();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, socket_), 0);
    kit::Host.LineSet = host::ComLineSet;
    kit::Host.AttachInheritedLine = host::AttachInheritedLine;
    kit::Caller.DropFilePath = "DOOR32.SYS";
  }
  void TearDown() override {
    int status = 0;
    serial::ComClose(1, status);
    host::CloseLines();
    machine::SetWaiter(nullptr);
    for (const int fd : {socket_[0], socket_[1], set_[0], set_[1], master_, slave_, file_})
      if (fd >= 0) close(fd);
    DropFileTest::TearDown();
  }

  // A DOOR32.SYS with the given first four lines.
  void WriteDoor32(int comm_type, int handle, int rate = 38400,
                   const std::string& board = "Board v1") const {
    WriteFile("DOOR32.SYS", std::to_string(comm_type) + "\n" + std::to_string(handle) + "\n" +
                                std::to_string(rate) + "\n" + board +
                                "\n7\nSam Caller\nsam\n20\n45\n1\n2\n");
  }
  // A line the sysop set for COM1: the door's end of a second socket pair.
  void SetLine() {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, set_), 0);
    host::HostSettings settings;
    settings.com_lines[0] = "fd:" + std::to_string(set_[0]);
    host::AttachLines(settings);
    machine::SetWaiter(nullptr);
  }

  // The door says hello; what the far end of a descriptor got.
  static std::string HelloAt(int fd) {
    kit::SendToCaller("hello");
    machine::StepTicks(4);
    return line_test::ReadAvailable(fd, 500);
  }

  int socket_[2] = {-1, -1};  // [0] the board leaves it in the door, [1] the caller's end
  int set_[2] = {-1, -1};     // the sysop's line: [0] the door's, [1] the caller's
  int master_ = -1, slave_ = -1, file_ = -1;
};

TEST_F(Door32Handover, TelnetSocketHandleIsTheCallersLine) {
  WriteDoor32(2, socket_[0]);
  ASSERT_EQ(Run([] { kit::ReadDoor32Sys("", ""); }), std::nullopt) << Shown(1);
  EXPECT_EQ(kit::Caller.PortSpeed, 38400);
  EXPECT_EQ(kit::Caller.ComPort, 1);
  EXPECT_EQ(kit::Caller.FirstName, "Sam");
  EXPECT_EQ(kit::Caller.MinutesLeft, 45);
  const std::string got = HelloAt(socket_[1]);
  EXPECT_EQ(got.substr(0, 3), "\xFF\xFB\x01") << got;  // telnet: WILL ECHO first
  EXPECT_TRUE(got.ends_with("hello")) << got;
  // The file stays the board's, byte for byte, after the door is done with it.
  EXPECT_EQ(ReadBack("DOOR32.SYS").substr(0, 2), "2\n");
}

TEST_F(Door32Handover, SerialHandleIsAnInheritedTerminal) {
  ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
  const int flags = fcntl(slave_, F_GETFL);
  WriteDoor32(1, slave_);
  ASSERT_EQ(Run([] { kit::ReadDoor32Sys("", ""); }), std::nullopt) << Shown(1);
  EXPECT_EQ(HelloAt(master_), "hello");  // no telnet on a serial line
  int status = 0;
  serial::ComClose(1, status);
  host::CloseLines();
  // The board's descriptor is still open, with its flags as they were.
  EXPECT_EQ(fcntl(slave_, F_GETFL), flags);
}

TEST_F(Door32Handover, SetLineWinsOverTheHandle) {
  SetLine();
  WriteDoor32(2, socket_[0]);
  ASSERT_EQ(Run([] { kit::ReadDoor32Sys("", ""); }), std::nullopt) << Shown(1);
  EXPECT_EQ(HelloAt(set_[1]), "hello");
  EXPECT_EQ(line_test::ReadAvailable(socket_[1], 100), "");
}

// Boards write comm type 0 for remote callers too: one that runs them on standard input and
// output, one that leaves the socket open at the handle. The sysop's line makes it the call it
// is, at the file's rate (0: the line's stand-in rate).
TEST_F(Door32Handover, SetLineWinsOverCommTypeZero) {
  const struct {
    int handle, rate, opened;
  } cases[] = {{-1, 38400, 38400}, {socket_[0], 38400, 38400}, {-1, 0, 38400}, {0, 57600, 57600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    SetLine();
    WriteDoor32(0, c.handle, c.rate);
    ASSERT_EQ(Run([] { kit::ReadDoor32Sys("", ""); }), std::nullopt) << Shown(1);
    EXPECT_EQ(kit::Caller.ComPort, 1);
    EXPECT_EQ(kit::Caller.PortSpeed, c.opened);
    EXPECT_EQ(HelloAt(set_[1]), "hello");
    EXPECT_EQ(line_test::ReadAvailable(socket_[1], 50), "");
    int status = 0;
    serial::ComClose(1, status);
    host::CloseLines();
    close(set_[0]);
    close(set_[1]);
    set_[0] = set_[1] = -1;
  }
}

// Synchronet decodes telnet itself: the socket it leaves has none, and the door speaks none on
// it. Other boards' comm type 2 sockets stay telnet.
TEST_F(Door32Handover, ASynchronetSocketCarriesNoTelnet) {
  WriteDoor32(2, socket_[0], 38400, "Synchronet BBS for Linux  Version 3.22a");
  ASSERT_EQ(Run([] { kit::ReadDoor32Sys("", ""); }), std::nullopt) << Shown(1);
  EXPECT_EQ(HelloAt(socket_[1]), "hello");
  line_test::WriteAll(socket_[1],
                      "\xff"
                      "y");
  machine::StepTicks(2);
  EXPECT_EQ(kit::Caller.ComPort, 1);
  int count = 0, status = 0;
  serial::ComRxCount(1, count, status);
  EXPECT_EQ(count, 2);  // FFh is a key, not the start of a telnet command
}

TEST_F(Door32Handover, HandleThatCannotBeTheLine) {
  file_ = open("DOOR32.SYS", O_RDONLY | O_CREAT, 0644);
  ASSERT_GE(file_, 0);
  const std::string n = std::to_string(file_);
  const std::string s = std::to_string(socket_[0]);
  const struct {
    int comm_type, handle;
    std::string shown;
  } cases[] = {
      {2, file_, "Caller's line in ( DOOR32.SYS ): descriptor " + n + " is not a socket"},
      {1, socket_[0], "Caller's line in ( DOOR32.SYS ): descriptor " + s + " is not a terminal"},
      // Not open: the settings decide, and none is given.
      {2, -1, "Error -9 opening comm port"},
      {2, 999, "Error -9 opening comm port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    WriteDoor32(c.comm_type, c.handle);
    EXPECT_EQ(Run([] { kit::ReadDoor32Sys("", ""); }), 0);
    EXPECT_EQ(Shown(1), c.shown);
    EXPECT_EQ(Attribute(1, 1), 12);
    EXPECT_EQ(host::LineProblem(1), host::NoLineMessage(1));  // nothing attached
    int error = 0;
    video::ClearWindow(1, error);
    kit::Caller = {};
    kit::Caller.DropFilePath = "DOOR32.SYS";
  }
}

TEST_F(Door32Handover, LocalCalls) {
  const struct {
    int comm_type, handle, rate;
  } cases[] = {
      {0, 0, 67600},
      {0, socket_[0], 38400},
      // A rate of 0 and no line: the caller at the board's keyboard.
      {2, -1, 0},
  };
  for (const auto& c : cases) {
    WriteDoor32(c.comm_type, c.handle, c.rate);
    EXPECT_EQ(Run([] { kit::ReadDoor32Sys("", ""); }), std::nullopt) << Shown(1);
    EXPECT_EQ(kit::Caller.PortSpeed, 1) << c.comm_type << " " << c.rate;
    EXPECT_EQ(kit::Caller.ComPort, 0);
    EXPECT_EQ(host::LineProblem(1), host::NoLineMessage(1));
  }
}

// Boards write 0 when they know no rate, and 115200 whatever the line: the port opens either way.
TEST_F(Door32Handover, RatesBoardsWrite) {
  const struct { int written, opened; } cases[] = {{0, 38400}, {115200, 115200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    WriteDoor32(2, socket_[0], c.written);
    ASSERT_EQ(Run([] { kit::ReadDoor32Sys("", ""); }), std::nullopt) << Shown(1);
    EXPECT_EQ(kit::Caller.PortSpeed, c.opened);
    EXPECT_TRUE(HelloAt(socket_[1]).ends_with("hello"));
    int status = 0;
    serial::ComClose(1, status);
    host::CloseLines();
  }
}

}  // namespace
