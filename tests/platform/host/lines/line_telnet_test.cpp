#include "platform/host/lines/line_telnet.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/host/lines/line_socket.h"
#include "platform/machine/machine.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/line_test_support.h"

namespace host {
namespace {

using namespace line_test;
using namespace std::string_literals;

const std::string kOpening =
    "\xFF\xFB\x01"    // WILL ECHO
    "\xFF\xFB\x03"    // WILL SUPPRESS-GO-AHEAD
    "\xFF\xFD\x03"    // DO SUPPRESS-GO-AHEAD
    "\xFF\xFB\x00"s   // WILL BINARY
    "\xFF\xFD\x00"s;  // DO BINARY

// A telnet line over an fd:N socket at COM1; the test is the caller's telnet client.
class TelnetOverSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    std::string error;
    line_ =
        std::make_unique<TelnetLine>(OpenDescriptorLine(fds_[0], error), [this] { return now_; });
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, line_.get()));
  }
  void TearDown() override {
    machine::PowerOn();
    line_.reset();
    close(fds_[0]);
    close(fds_[1]);
  }
  // The caller types; the door reads through the UART.
  std::string Typed(const std::string& bytes) {
    WriteAll(fds_[1], bytes);
    return UartReceive();
  }

  // The caller sends requests as fast as the socket takes them and reads none of the answers,
  // until the socket has taken nothing for a while. Returns how much it took.
  std::size_t FloodWithoutReading(const std::string& request) {
    std::string flood;
    while (flood.size() < 65536) flood += request;
    fcntl(fds_[1], F_SETFL, fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
    std::size_t sent = 0;
    for (int idle = 0; idle < 20 && sent < (64u << 20);) {
      const ssize_t n = write(fds_[1], flood.data(), flood.size());
      machine::Step();
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        idle = 0;
      } else {
        ++idle;
      }
    }
    return sent;
  }
  // Bytes the door's end of the socket has not read.
  int UnreadByTheDoor() const {
    int n = -1;
    ioctl(fds_[0], FIONREAD, &n);
    return n;
  }

  int fds_[2] = {-1, -1};
  machine::MonoTime now_ = std::chrono::steady_clock::now();
  std::unique_ptr<TelnetLine> line_;
};

TEST_F(TelnetOverSocket, OffersEchoSuppressGoAheadAndBinaryAtOnce) {
  machine::Step();
  EXPECT_EQ(ReadAvailable(fds_[1]), kOpening);
  // The caller agrees; agreement to what we asked for needs no answer.
  WriteAll(fds_[1], "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03\xFF\xFD\x00\xFF\xFB\x00"s);
  EXPECT_EQ(UartReceive(), "");
  EXPECT_FALSE(Readable(fds_[1], 50));
  // An option we do not take is refused.
  WriteAll(fds_[1], "\xFF\xFD\x18");  // DO TERMINAL-TYPE
  EXPECT_EQ(UartReceive(), "");
  EXPECT_EQ(ReadAvailable(fds_[1]), "\xFF\xFC\x18");  // WONT TERMINAL-TYPE
}

TEST_F(TelnetOverSocket, ByteFFhIsEscapedBothWays) {
  machine::Step();
  ReadAvailable(fds_[1]);
  EXPECT_EQ(Typed("a\xFF\xFF"
                  "b"),
            "a\xFF"
            "b");
  UartSend("x\xFFy\xFF\xFF");
  EXPECT_EQ(ReadAvailable(fds_[1]), "x\xFF\xFFy\xFF\xFF\xFF\xFF");
}

TEST_F(TelnetOverSocket, EnterArrivesAsCrAlone) {
  EXPECT_EQ(Typed("a\r\nb\r"s + '\0' + "c\rd"), "a\rb\rc\rd");
  // The pair split between two packets.
  EXPECT_EQ(Typed("e\r"), "e\r");
  EXPECT_EQ(Typed("\nf"), "f");
  EXPECT_EQ(Typed("\r"), "\r");
  EXPECT_EQ(Typed(std::string(1, '\0') + "g"), "g");
  // A line feed on its own, or a NUL not after CR, is the caller's own byte.
  EXPECT_EQ(Typed("\n"s + '\0'), "\n"s + '\0');
}

TEST_F(TelnetOverSocket, ABreakArrivesAsALineBreak) {
  WriteAll(fds_[1], "\xFF\xF3");  // IAC BREAK
  machine::Step();
  EXPECT_NE(machine::In(kCom1 + uart::kLsr) & uart::kLsrBreak, 0);
}

TEST_F(TelnetOverSocket, CarrierDropsWhenTheCallerLeaves) {
  EXPECT_NE(UartModemStatus() & uart::kMsrDcd, 0);
  close(fds_[1]);
  fds_[1] = socket(AF_UNIX, SOCK_STREAM, 0);  // something to close in TearDown
  EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
}

TEST_F(TelnetOverSocket, ACallerWhoCompressesUnaskedLosesTheLine) {
  // IAC SB COMPRESS2 IAC SE: what follows would be inflated, though nobody agreed to it.
  EXPECT_EQ(Typed("ok\xFF\xFA\x56\xFF\xF0more"), "ok");
  EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
  EXPECT_EQ(line_->InputDescriptor(), -1);
}

TEST_F(TelnetOverSocket, AnOverlongSubnegotiationNeverBecomesKeys) {
  const std::string payload(20000, 'A');
  EXPECT_EQ(Typed("ok\xFF\xFA\x18" + payload + "\xFF\xF0then"), "okthen");
  // Within the limit, IAC IAC inside, and a command that ends one early.
  EXPECT_EQ(Typed("\xFF\xFA\x18\x00vt100\xFF\xFFx\xFF\xF0"s + "a"), "a");
  EXPECT_EQ(Typed("\xFF\xFA\x18" + std::string(1500, 'B') + "\xFF\xF3" + "b"), "b");
  EXPECT_NE(UartModemStatus() & uart::kMsrDcd, 0);
}

TEST_F(TelnetOverSocket, AFloodOfRequestsIsNotAnsweredWithoutEnd) {
  machine::Step();
  ReadAvailable(fds_[1]);
  // DO option 99, refused each time with WONT 99, to a caller who reads none of the refusals.
  const std::size_t taken = FloodWithoutReading("\xFF\xFD\x63");
  EXPECT_LT(taken, 16u << 20) << "the door stopped reading";
  const int unread = UnreadByTheDoor();
  EXPECT_GT(unread, 0);
  for (int i = 0; i < 10; ++i) machine::Step();
  EXPECT_EQ(UnreadByTheDoor(), unread);
  EXPECT_NE(UartModemStatus() & uart::kMsrDcd, 0);
  // Once the caller takes the answers, the door reads on.
  ReadAvailable(fds_[1], 50);
  for (int i = 0; i < 10; ++i) machine::Step();
  EXPECT_LT(UnreadByTheDoor(), unread);
}

TEST_F(TelnetOverSocket, ACallerWhoTakesNoAnswerForAMinuteIsGone) {
  machine::Step();
  ReadAvailable(fds_[1]);
  FloodWithoutReading("\xFF\xFD\x63");
  now_ += TelnetLine::kStallTime - std::chrono::seconds(1);
  EXPECT_NE(UartModemStatus() & uart::kMsrDcd, 0);
  now_ += std::chrono::seconds(1);
  EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
  EXPECT_EQ(line_->InputDescriptor(), -1);
}

TEST(TelnetOnListen, NegotiatesWhenTheCallerArrives) {
  machine::PowerOn();
  std::string error;
  auto listen = OpenListenLine("127.0.0.1", "0", error);
  ASSERT_TRUE(listen);
  const std::string address = listen->ListeningAddress();
  ListenLine* listener = listen.get();
  TelnetLine line(std::move(listen));
  ASSERT_TRUE(machine::AttachComLine(1, &line));
  machine::Step();
  EXPECT_EQ(machine::In(kCom1 + uart::kMsr) & uart::kMsrDcd, 0);

  const int caller = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_TRUE(listener->WaitForCaller());
  machine::Step();
  EXPECT_EQ(ReadAvailable(caller), kOpening);
  machine::PowerOn();
  close(caller);
}

}  // namespace
}  // namespace host
