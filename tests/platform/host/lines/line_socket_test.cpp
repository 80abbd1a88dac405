/*
 * Runs the socket-backed line against real peers: socket pairs, loopback TCP and Unix sockets.
 * Where a test attaches the line to COM1, it plays both ends from one thread: the far side with
 * plain reads and writes, the door's side with UART registers. UartSend, UartReceive and
 * UartModemStatus step the machine, and those steps carry bytes and carrier changes across, so the
 * order of the calls matters. The machine is shared by all tests, so it is powered on before a
 * line is attached. The tests of refused lines never touch it and check the empty result and the
 * error text.
 */
#include "platform/host/lines/line_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/machine/machine.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/line_test_support.h"

namespace host {
namespace {

using namespace line_test;

// An fd:N line on one end of a socket pair, the caller on the other, the UART at COM1.
class SocketPairLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    std::string error;
    line_ = OpenDescriptorLine(fds_[0], error);
    ASSERT_TRUE(line_) << error;
    machine::PowerOn();
    ASSERT_TRUE(machine::AttachComLine(1, line_.get()));
  }
  // The machine was given only a raw pointer, so it is powered on afresh before the line is
  // destroyed. The line in turn goes before its descriptor is closed, because it restores the
  // descriptor's blocking mode on the way out.
  void TearDown() override {
    machine::PowerOn();
    line_.reset();
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  // The -1 keeps TearDown from closing the same number twice, when it might already belong to
  // another descriptor.
  void CloseCaller() {
    close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<SocketLine> line_;
};

TEST_F(SocketPairLine, BytesGoBothWaysUnchanged) {
  // All 256 byte values, so that 00h, 0Dh or FFh being translated or swallowed would show.
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  UartSend(all);
  EXPECT_EQ(ReadAvailable(fds_[1]), all);
  WriteAll(fds_[1], "hello\xFF\r");
  EXPECT_EQ(UartReceive(), "hello\xFF\r");
  EXPECT_EQ(UartModemStatus() & (uart::kMsrDcd | uart::kMsrCts | uart::kMsrDsr),
            uart::kMsrDcd | uart::kMsrCts | uart::kMsrDsr);
}

TEST_F(SocketPairLine, PeerCloseDropsCarrierAndLeavesTheDescriptorUnwatched) {
  // Reading the modem status clears its delta bits, so the change of DCD seen below can only come
  // from the hang-up.
  UartModemStatus();
  CloseCaller();
  // Read once and kept: a second read would find the delta bit already cleared.
  const std::uint8_t msr = UartModemStatus();
  EXPECT_EQ(msr & uart::kMsrDcd, 0);
  EXPECT_NE(msr & uart::kMsrDeltaDcd, 0);
  // A descriptor at end of file polls as readable for good, so a thread still sleeping on it would
  // spin.
  EXPECT_EQ(line_->InputDescriptor(), -1);
  // Output into the dead line is taken and dropped, so the UART never stalls on it.
  UartSend("after");
  EXPECT_TRUE(machine::In(kCom1 + uart::kLsr) & uart::kLsrTemt);
}

// A write to a closed peer also raises SIGPIPE, which by default ends the process, so the signal
// has to be suppressed or ignored for the check to be reached.
TEST_F(SocketPairLine, PeerResetWhileSendingDropsCarrier) {
  CloseCaller();  // a unix socket's writer gets EPIPE, as a TCP one gets ECONNRESET
  UartSend("into the void");
  EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
}

// The caller types and hangs up at once, and the door's next write finds the socket closed
// before the door read the keys: they reached the door before the carrier went, and come in
// before DCD drops.
TEST_F(SocketPairLine, KeysSentBeforeTheHangUpAreReadAfterAFailedWrite) {
  WriteAll(fds_[1], "My last words\r");
  CloseCaller();
  const std::string echo = "prompt";
  // The line is driven directly because UartSend steps the machine, and that step could fetch the
  // keys before any write had failed.
  line_->Send({reinterpret_cast<const std::uint8_t*>(echo.data()), echo.size()});
  line_->Flush();  // EPIPE
  EXPECT_EQ(line_->OutputDescriptor(), -1);
  // The failed write ended only the output side. The input stays readable until the keys are
  // fetched and the end of the stream is met.
  EXPECT_EQ(UartReceive(), "My last words\r");
  EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
  EXPECT_EQ(line_->InputDescriptor(), -1);
}

TEST_F(SocketPairLine, FullSocketShowsCtsLowUntilTheCallerReads) {
  // Small buffers make the socket fill after a few chunks. The kernel may round or enlarge these
  // sizes, so the test relies on no exact capacity.
  const int small = 4096;
  setsockopt(fds_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(fds_[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  const std::string chunk(1024, 'x');
  // Counts what was handed to the UART, wherever it now waits. The loop offers at most 200 * 1024
  // = 204800 bytes, so a CTS that never drops fails the check below and does not hang the test.
  std::size_t written = 0;
  // Fill the socket, our output buffer and the UART's wire; the caller does not read.
  for (int i = 0; i < 200 && (machine::In(kCom1 + uart::kMsr) & uart::kMsrCts); ++i) {
    UartSend(chunk);
    written += chunk.size();
  }
  EXPECT_EQ(UartModemStatus() & uart::kMsrCts, 0);
  EXPECT_TRUE(line_->WantsWritable());
  // The machine is not stepped during this read, so only what the socket already held arrives; the
  // rest still waits in the line and the UART.
  const std::string got = ReadAvailable(fds_[1]);
  EXPECT_GT(got.size(), 0u);
  // The caller read: everything flows again and CTS comes back.
  std::string rest;
  // Each step refills the socket and each read empties it again. If bytes were lost, the 200
  // rounds of 100 ms end after about 20 seconds and the size check fails.
  for (int i = 0; i < 200 && got.size() + rest.size() < written; ++i) {
    machine::Step();
    rest += ReadAvailable(fds_[1], 100);
  }
  EXPECT_EQ(got.size() + rest.size(), written);
  EXPECT_EQ(got + rest, std::string(written, 'x'));
  EXPECT_NE(UartModemStatus() & uart::kMsrCts, 0);
}

TEST(DescriptorLine, RefusesWhatIsNotAStreamSocket) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::string error;
  EXPECT_FALSE(OpenDescriptorLine(p[0], error));
  EXPECT_EQ(error, "descriptor " + std::to_string(p[0]) + " is not a stream socket");
  close(p[0]);
  close(p[1]);
  // The number is the same but now closed, which gives a different message. Opening any descriptor
  // in between could reuse the number and spoil this.
  EXPECT_FALSE(OpenDescriptorLine(p[0], error));
  EXPECT_EQ(error, "descriptor " + std::to_string(p[0]) + " is not open");
}

TEST(DescriptorLine, GivesTheDescriptorBackAsFound) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  {
    // The inner block ends the line's life, so the check after it sees what its destructor left
    // behind.
    std::string error;
    auto line = OpenDescriptorLine(fds[0], error);
    ASSERT_TRUE(line);
    // O_NONBLOCK belongs to the open socket, not to this descriptor number, so a board sharing the
    // socket would feel it if it were left set.
    EXPECT_NE(fcntl(fds[0], F_GETFL) & O_NONBLOCK, 0);
  }
  EXPECT_EQ(fcntl(fds[0], F_GETFL) & O_NONBLOCK, 0);  // blocking again, and still open
  EXPECT_EQ(write(fds[0], "k", 1), 1);
  close(fds[0]);
  close(fds[1]);
}

// A listening socket on 127.0.0.1 with a port the system picks.
int LoopbackListener(int& port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port makes bind pick a free one, which getsockname then reports. The caller closes
  // the returned socket.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(s, 1);
  socklen_t size = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  port = ntohs(a.sin_port);
  return s;
}

int ConnectTo(const std::string& host_port) {
  const auto colon = host_port.rfind(':');
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(host_port.substr(colon + 1))));
  inet_pton(AF_INET, host_port.substr(0, colon).c_str(), &a.sin_addr);
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

TEST(ConnectLine, TalksToTheBoardAndSeesItHangUp) {
  machine::PowerOn();
  int port = 0;
  const int listener = LoopbackListener(port);
  std::string error;
  // The kernel completes the connection in the listener's backlog, so one thread can connect first
  // and accept afterwards.
  auto line = OpenConnectLine("127.0.0.1", std::to_string(port), error);
  ASSERT_TRUE(line) << error;
  ASSERT_TRUE(machine::AttachComLine(1, line.get()));
  const int board = accept(listener, nullptr, nullptr);
  ASSERT_GE(board, 0);
  UartSend("to board");
  EXPECT_EQ(ReadAvailable(board), "to board");
  WriteAll(board, "from board");
  // Loopback delivery is not instant. UartReceive stops as soon as the UART has no data, so
  // without this wait it could return an empty string.
  ASSERT_TRUE(Readable(line->InputDescriptor()));
  EXPECT_EQ(UartReceive(), "from board");
  close(board);
  ASSERT_TRUE(Readable(line->InputDescriptor()));
  EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
  machine::PowerOn();
  close(listener);
}

TEST(ConnectLine, NamesWhyItCouldNotConnect) {
  int port = 0;
  const int listener = LoopbackListener(port);
  close(listener);  // nobody listens there now
  std::string error;
  EXPECT_FALSE(OpenConnectLine("127.0.0.1", std::to_string(port), error));
  EXPECT_EQ(error, "connection refused");
}

// A Unix socket bound in a folder of the test's own, not yet listening.
class UnixLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/quips-unix-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/wwivexec.sock";
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminator; the zeroed structure supplies it. The path is 22 + 14 = 36
    // characters, well within sun_path.
    path_.copy(address.sun_path, path_.size());
    // Listening is left to each test, since it matters which user's process does it, or that none
    // does.
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override {
    machine::PowerOn();
    close(listener_);
    // Closing a bound Unix socket leaves its file behind, so the folder is removed with it.
    std::filesystem::remove_all(folder_);
  }

  std::string folder_, path_;
  int listener_ = -1;
};

TEST_F(UnixLine, TalksToTheBoardAndSeesItHangUp) {
  ASSERT_EQ(listen(listener_, 1), 0);
  machine::PowerOn();
  std::string error;
  auto line = OpenUnixLine(path_, error);
  ASSERT_TRUE(line) << error;
  ASSERT_TRUE(machine::AttachComLine(1, line.get()));
  const int board = accept(listener_, nullptr, nullptr);
  ASSERT_GE(board, 0);
  UartSend("to board\xFF");
  EXPECT_EQ(ReadAvailable(board), "to board\xFF");
  WriteAll(board, "from board");
  ASSERT_TRUE(Readable(line->InputDescriptor()));
  EXPECT_EQ(UartReceive(), "from board");
  close(board);
  ASSERT_TRUE(Readable(line->InputDescriptor()));
  EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
}

TEST_F(UnixLine, NamesWhyItCouldNotConnect) {
  std::string error;
  EXPECT_FALSE(OpenUnixLine(path_, error));  // bound, but nobody listens
  EXPECT_EQ(error, "connection refused");
  EXPECT_FALSE(OpenUnixLine(folder_ + "/none.sock", error));
  EXPECT_EQ(error, "no such file or directory");
}

// Another user listening at the path the board named would get the caller's session, and a
// service of root's would get whatever the caller types: the door talks only to a socket its
// own user serves.
TEST_F(UnixLine, RefusesASocketAnotherUserServes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  int listening[2];
  ASSERT_EQ(pipe(listening), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  // The group changes first, because after setuid the process no longer has the right to change
  // it. The child leaves through _exit so that it never runs the rest of the test program.
  if (other == 0) {
    // The credentials a connecting peer sees are those of the process that called listen.
    if (setgid(65534) != 0 || setuid(65534) != 0 || listen(listener_, 1) != 0) _exit(2);
    const char ready = 1;
    if (write(listening[1], &ready, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies early makes the read below
  // return 0 instead of blocking forever.
  close(listening[1]);
  char ready = 0;
  ASSERT_EQ(read(listening[0], &ready, 1), 1);
  close(listening[0]);
  std::string error;
  // These checks do not return on failure, so the child is still killed and reaped.
  EXPECT_FALSE(OpenUnixLine(path_, error));
  EXPECT_EQ(error, "the socket is served by user 65534, not by this door's user");
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}

TEST_F(UnixLine, RefusesASocketRootServesToADoorOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as root and connect as another user";
  ASSERT_EQ(listen(listener_, 1), 0);
  // mkdtemp creates the folder for its owner only. Without these two modes the other user would
  // fail on permissions and never reach the check of who serves the socket.
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0777), 0);
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t door = fork();
  ASSERT_GE(door, 0);
  if (door == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // A failed check in the child would not reach the parent's test result, so the outcome travels
    // back as text through the pipe.
    std::string error;
    const bool opened = OpenUnixLine(path_, error) != nullptr;
    const std::string told = opened ? "opened" : error;
    _exit(write(answer[1], told.data(), told.size()) == static_cast<ssize_t>(told.size()) ? 0 : 2);
  }
  close(answer[1]);
  char told[200] = {};
  const ssize_t got = read(answer[0], told, sizeof told - 1);
  close(answer[0]);
  int status = 0;
  waitpid(door, &status, 0);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(told, got), "the socket is served by user 0, not by this door's user");
}

TEST(ListenLine, CarrierRisesWhenTheCallerConnects) {
  machine::PowerOn();
  std::string error;
  auto line = OpenListenLine("127.0.0.1", "0", error);
  ASSERT_TRUE(line) << error;
  const std::string address = line->ListeningAddress();
  ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << address;
  ASSERT_TRUE(machine::AttachComLine(1, line.get()));
  EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
  // Kept to show later that the line moves from the listening socket to the caller's own.
  const int listener = line->InputDescriptor();

  const int caller = ConnectTo(address);
  ASSERT_GE(caller, 0);
  ASSERT_TRUE(Readable(listener));  // what the machine thread sleeps on until the call comes
  // The step inside this call accepts the caller. The earlier status read cleared the delta bits,
  // so the one seen here belongs to this connection.
  const std::uint8_t msr = UartModemStatus();
  EXPECT_NE(msr & uart::kMsrDcd, 0);
  EXPECT_NE(msr & uart::kMsrDeltaDcd, 0);
  EXPECT_NE(line->InputDescriptor(), listener);
  // One caller per door: the port no longer listens.
  EXPECT_LT(ConnectTo(address), 0);

  UartSend("welcome");
  EXPECT_EQ(ReadAvailable(caller), "welcome");
  WriteAll(caller, "y");
  ASSERT_TRUE(Readable(line->InputDescriptor()));
  EXPECT_EQ(UartReceive(), "y");
  close(caller);
  ASSERT_TRUE(Readable(line->InputDescriptor()));
  EXPECT_EQ(UartModemStatus() & uart::kMsrDcd, 0);
  machine::PowerOn();
}

TEST(ListenLine, WaitForCallerReturnsOnceTheCallerIsIn) {
  std::string error;
  auto line = OpenListenLine("127.0.0.1", "0", error);
  ASSERT_TRUE(line);
  // The caller is connected before the wait begins; in a single thread, waiting first would leave
  // nobody to make the call.
  const int caller = ConnectTo(line->ListeningAddress());
  ASSERT_GE(caller, 0);
  EXPECT_TRUE(line->WaitForCaller());
  EXPECT_TRUE(line->Status().dcd);
  close(caller);
}

TEST(ListenLine, NamesABadAddress) {
  std::string error;
  // This line has to stay alive to the end of the test, since it is what keeps the port taken.
  auto first = OpenListenLine("127.0.0.1", "0", error);
  ASSERT_TRUE(first);
  const std::string taken = first->ListeningAddress();
  const std::string port = taken.substr(taken.rfind(':') + 1);
  EXPECT_FALSE(OpenListenLine("127.0.0.1", port, error));
  EXPECT_EQ(error, "address already in use");
  EXPECT_FALSE(OpenListenLine("127.0.0.1", "notaport", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace host
