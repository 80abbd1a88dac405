#include "platform/host/lines/attach_lines.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/host/base/line_setting.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart_registers.h"
#include "tests/fixtures/line_test_support.h"

namespace host {
namespace {

using namespace line_test;

bool UartAt(std::uint16_t base) { return machine::In(base + uart::kLsr) != 0xFF; }

class AttachLinesTest : public ::testing::Test {
 protected:
  void SetUp() override { machine::PowerOn(); }
  void TearDown() override {
    CloseLines();
    machine::PowerOn();
    machine::SetWaiter(nullptr);
  }
};

// A port on 127.0.0.1 where nobody listens.
std::string ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  close(s);
  return std::to_string(ntohs(a.sin_port));
}

TEST_F(AttachLinesTest, EachSettingBecomesAUartOrAMessageNamingIt) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::string refused = "tcp:127.0.0.1:" + ClosedPort();
  HostSettings settings;
  settings.com_lines[0] = "fd:" + std::to_string(pair[0]) + ",telnet,paced";
  settings.com_lines[1] = refused;
  settings.com_lines[2] = "/dev/ttyQUIPS-none";
  settings.com_lines[3] = "";

  const std::vector<std::string> messages = AttachLines(settings);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "TQ_COM2=" + refused + " : connection refused",
                          "TQ_COM3=/dev/ttyQUIPS-none : no such file or directory",
                      }));
  EXPECT_TRUE(UartAt(0x3F8));
  EXPECT_FALSE(UartAt(0x2F8));
  EXPECT_FALSE(UartAt(0x3E8));
  EXPECT_FALSE(UartAt(0x2E8));
  EXPECT_EQ(LineProblem(1), "");
  EXPECT_EQ(LineProblem(2), messages[0]);
  EXPECT_EQ(LineProblem(3), messages[1]);
  EXPECT_EQ(LineProblem(4),
            "No line is attached to COM4; set TQ_COM4 (" + LineKindList("a device") + ").");

  // The telnet line is live behind COM1.
  machine::Step();
  EXPECT_EQ(ReadAvailable(pair[1]).substr(0, 3), "\xFF\xFB\x01");
  CloseLines();
  EXPECT_FALSE(UartAt(0x3F8));
  EXPECT_EQ(LineProblem(1), NoLineMessage(1));
  close(pair[0]);
  close(pair[1]);
}

TEST_F(AttachLinesTest, OnlyATtyIsASerialDevice) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int master = -1, slave = -1;
  char name[64] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  HostSettings settings;
  settings.com_lines[0] = "fd:" + std::to_string(pair[0]) + ",telnet";
  settings.com_lines[1] = std::string(name) + ",paced";
  settings.com_lines[2] = "stdio";
  ASSERT_TRUE(AttachLines(settings).empty());
  EXPECT_FALSE(ComLineIsSerialDevice(1));
  EXPECT_TRUE(ComLineIsSerialDevice(2));
  EXPECT_FALSE(ComLineIsSerialDevice(3));
  EXPECT_FALSE(ComLineIsSerialDevice(4));  // no line at all
  // A terminal the board hands over is a serial device too.
  int inherited_master = -1, inherited = -1;
  ASSERT_EQ(openpty(&inherited_master, &inherited, nullptr, nullptr, nullptr), 0);
  std::string problem;
  ASSERT_TRUE(AttachInheritedLine(4, inherited, true, false, problem)) << problem;
  EXPECT_TRUE(ComLineIsSerialDevice(4));
  CloseLines();
  EXPECT_FALSE(ComLineIsSerialDevice(2));
  EXPECT_FALSE(ComLineIsSerialDevice(4));
  for (const int fd : {pair[0], pair[1], master, slave, inherited_master, inherited}) close(fd);
}

TEST_F(AttachLinesTest, BadValuesAndASecondStdioAreRefused) {
  // Standard input and output are pipes of the test's own while the stdio line has them.
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const int saved_in = dup(0), saved_out = dup(1);
  dup2(in[0], 0);
  dup2(out[1], 1);
  HostSettings settings;
  settings.com_lines[0] = "stdio,telnet";
  settings.com_lines[1] = "stdio";
  settings.com_lines[2] = "stdio";
  const auto messages = AttachLines(settings);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "TQ_COM1=stdio,telnet : telnet needs a socket line (" + SocketLineKindList() + ")");
  EXPECT_EQ(messages[1],
            "TQ_COM3=stdio : standard input and output already stand behind another COM port");
  EXPECT_TRUE(UartAt(0x2F8));
  CloseLines();
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  for (int fd : {saved_in, saved_out, in[0], in[1], out[0], out[1]}) close(fd);
}

// In the program the machine thread sleeps on the lines' descriptors: a caller's byte, and a
// caller's hang-up, must wake it.
TEST_F(AttachLinesTest, TheMachineThreadWakesForTheCaller) {
  HostSettings settings;
  settings.com_lines[0] = "listen:127.0.0.1:0";
  ASSERT_TRUE(AttachLines(settings).empty());
  const std::vector<std::string> notices = CallerWaitNotices();
  ASSERT_EQ(notices.size(), 1u);
  const std::string prefix = "Waiting for a caller on 127.0.0.1:";
  ASSERT_EQ(notices[0].rfind(prefix, 0), 0u) << notices[0];
  const std::string port =
      notices[0].substr(prefix.size(), notices[0].find(' ', prefix.size()) - prefix.size());
  machine::StartMachineThread();

  const int caller = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  auto wait_for = [](auto condition) {
    for (int i = 0; i < 2000 && !condition(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
  };
  EXPECT_TRUE(wait_for([] { return (machine::In(kCom1 + uart::kMsr) & uart::kMsrDcd) != 0; }));
  WriteAll(caller, "k");
  EXPECT_TRUE(
      wait_for([] { return (machine::In(kCom1 + uart::kLsr) & uart::kLsrDataReady) != 0; }));
  EXPECT_EQ(machine::In(kCom1 + uart::kRbr), 'k');
  machine::Out(kCom1 + uart::kThr, 'e');
  EXPECT_EQ(ReadAvailable(caller), "e");
  close(caller);
  EXPECT_TRUE(wait_for([] { return (machine::In(kCom1 + uart::kMsr) & uart::kMsrDcd) == 0; }));
  CloseLines();
  EXPECT_FALSE(machine::MachineThreadRunning());
}

// UTF-8 is the text inside telnet's data: FFh is the no-break space to the caller, never a
// telnet command, and the caller's IAC IAC is FFh, which is not UTF-8.
TEST_F(AttachLinesTest, Utf8SitsInsideTelnet) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  HostSettings settings;
  settings.com_lines[0] = "fd:" + std::to_string(pair[0]) + ",telnet,utf8";
  ASSERT_TRUE(AttachLines(settings).empty());
  machine::Step();
  ReadAvailable(pair[1]);  // the negotiation
  UartSend("\xFF\xC4");
  EXPECT_EQ(ReadAvailable(pair[1]), "\xC2\xA0\xE2\x94\x80");
  WriteAll(pair[1], "\xFF\xFF\xC3\xB6");
  EXPECT_EQ(UartReceive(), "?\x94");
  CloseLines();
  close(pair[0]);
  close(pair[1]);
}

TEST_F(AttachLinesTest, OutputStillOnItsWayLeavesBeforeTheLinesAreLetGo) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  HostSettings settings;
  settings.com_lines[0] = "fd:" + std::to_string(pair[0]);
  ASSERT_TRUE(AttachLines(settings).empty());
  // The UART takes the bytes onto its wire at once; nothing has moved them to the socket yet.
  const std::string farewell(3000, 'f');
  for (const char c : farewell) machine::Out(kCom1 + uart::kThr, static_cast<std::uint8_t>(c));
  CloseLines();
  EXPECT_EQ(ReadAvailable(pair[1]), farewell);
  close(pair[0]);
  close(pair[1]);
}

// The board's signal, right after the caller's last keys: whatever the line had brought in, or
// its socket held, still reaches the UART before the carrier drops, as on a dropped line, and
// nothing more goes out to the caller. Over telnet the same, its answers included.
TEST_F(AttachLinesTest, AHangUpGivesWhatTheCallerSentThenDropsTheCarrier) {
  for (const char* options : {"", ",telnet"}) {
    SCOPED_TRACE(options);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    HostSettings settings;
    settings.com_lines[0] = "fd:" + std::to_string(pair[0]) + options;
    ASSERT_TRUE(AttachLines(settings).empty());
    machine::Step();
    ReadAvailable(pair[1], 50);  // the telnet negotiation
    WriteAll(pair[1], "My last words\r");
    HangUpLines();
    UartSend("echo");
    EXPECT_EQ(UartReceive(), "My last words\r");
    EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
    EXPECT_EQ(ReadAvailable(pair[1], 50), "");
    CloseLines();
    close(pair[0]);
    close(pair[1]);
  }
}

// A drop file's descriptor attached while the machine thread runs, with TQ_DOOR32's options:
// the thread goes on serving the new line.
TEST_F(AttachLinesTest, InheritedDescriptorTakesTheDoor32Options) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  HostSettings settings;
  settings.door32 = "bogus";
  ASSERT_TRUE(AttachLines(settings).empty());
  EXPECT_FALSE(ComLineSet(1));
  std::string problem;
  EXPECT_FALSE(AttachInheritedLine(1, pair[0], false, true, problem));
  EXPECT_EQ(problem, "TQ_DOOR32=bogus : unknown option \"bogus\" (telnet, paced, utf8 or utf8in)");
  EXPECT_FALSE(UartAt(0x3F8));
  CloseLines();

  settings.door32 = "paced,utf8";
  AttachLines(settings);
  machine::StartMachineThread();
  ASSERT_TRUE(AttachInheritedLine(1, pair[0], false, true, problem)) << problem;
  EXPECT_TRUE(machine::MachineThreadRunning());
  EXPECT_EQ(LineProblem(1), "");
  EXPECT_EQ(ReadAvailable(pair[1]).substr(0, 3), "\xFF\xFB\x01");  // telnet, by itself
  machine::Out(kCom1 + uart::kThr, 0xC4);
  EXPECT_EQ(ReadAvailable(pair[1]), "\xE2\x94\x80");  // UTF-8 inside it
  // A second line for the same port is refused.
  EXPECT_FALSE(AttachInheritedLine(1, pair[0], false, true, problem));
  EXPECT_EQ(problem, "the ports of COM1 are already in use");
  CloseLines();
  // Not open: nothing to attach and nothing to say.
  EXPECT_FALSE(AttachInheritedLine(1, -1, false, true, problem));
  EXPECT_EQ(problem, "");
  close(pair[0]);
  close(pair[1]);
}

// A board that decodes telnet itself hands over a socket without it: TQ_DOOR32's "raw" says so
// where the file cannot, and a socket the board is known to leave raw gets no telnet either.
// Either way a caller's FFh is a key and the door's first bytes are its own.
TEST_F(AttachLinesTest, ARawBoardSocketGetsNoTelnet) {
  const struct {
    const char* door32;
    bool telnet;  // what the drop file's reader asks for
  } cases[] = {{"raw", true}, {"utf8in,raw", true}, {"", false}, {"paced", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.door32);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    HostSettings settings;
    settings.door32 = c.door32;
    AttachLines(settings);
    std::string problem;
    ASSERT_TRUE(AttachInheritedLine(1, pair[0], false, c.telnet, problem)) << problem;
    EXPECT_EQ(ReadAvailable(pair[1], 100), "");  // no negotiation
    UartSend("\xdb\xff");
    EXPECT_EQ(ReadAvailable(pair[1]), "\xdb\xff");
    WriteAll(pair[1],
             "A\xff"
             "B");
    EXPECT_EQ(UartReceive(),
              "A\xff"
              "B");
    CloseLines();
    close(pair[0]);
    close(pair[1]);
  }
}

TEST_F(AttachLinesTest, SetPortsAreTold) {
  HostSettings settings;
  settings.com_lines[1] = "tcp:127.0.0.1:" + ClosedPort();  // set, though it failed
  AttachLines(settings);
  EXPECT_FALSE(ComLineSet(1));
  EXPECT_TRUE(ComLineSet(2));
  CloseLines();
  EXPECT_FALSE(ComLineSet(2));
}

}  // namespace
}  // namespace host
