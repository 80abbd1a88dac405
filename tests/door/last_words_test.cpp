// The door's last lines stay on the sysop's terminal (an 80x25 tmux pane) after the exit,
// however the door ended: the reason and the farewell, below the command that started it, each
// piece in the colour the caller's window showed it in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "door_texts.h"
#include "tests/fixtures/files.h"
#include "tmux_session.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::ShellQuote;
using door_test::TmuxSession;

using namespace std::chrono_literals;

const std::string kConfiguration = std::string(QUIPS_SOURCE_DIR) + "/examples/DOORCONF.CFG";
// The farewell: the name in light magenta, the version in magenta.
const char kCredit[] = "[13]Quorvane BBS Quips [5]1.00";

// The PC colour of an ANSI colour 0-7.
int PcColour(int ansi) {
  constexpr int kPc[] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[ansi & 7];
}

// Rows as tmux captures them with their colours, each piece of text after the PC colour it is
// shown in ("[12]Carrier Dropped..."; "[-]" for the terminal's own colour): tmux gives only the
// changes of colour, carried on from row to row.
std::string ColouredRows(std::string_view rows) {
  bool bright = false;
  int foreground = -1;
  std::string out;
  std::string marked;  // the colour last written into the row, as its mark
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const char c = rows[i];
    if (c == '\x1b' && i + 1 < rows.size() && rows[i + 1] == '[') {
      const std::size_t end = rows.find('m', i);
      if (end == std::string_view::npos) break;
      std::istringstream parameters(std::string(rows.substr(i + 2, end - i - 2)));
      for (std::string p; std::getline(parameters, p, ';');) {
        const int n = p.empty() ? 0 : std::stoi(p);
        if (n == 0 || n == 22) bright = false;
        if (n == 0 || n == 39) foreground = -1;
        if (n == 1) bright = true;
        if (n >= 30 && n <= 37) foreground = PcColour(n - 30);
        if (n >= 90 && n <= 97) foreground = PcColour(n - 90) + 8;
      }
      i = end;
      continue;
    }
    if (c == '\n') {
      out += c;
      marked.clear();
      continue;
    }
    const std::string mark =
        foreground < 0 ? "[-]" : "[" + std::to_string(foreground | (bright ? 8 : 0)) + "]";
    if (c != ' ' && mark != marked) {
      out += mark;
      marked = mark;
    }
    out += c;
  }
  return out;
}

// A caller on a pty whose device is COM1's line; what the door sends is read and dropped.
// Closing the pty's far end is the hang-up.
class PtyCaller {
 public:
  PtyCaller() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master_);
    unlockpt(master_);
    device_ = ptsname(master_);
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && read(master_, buffer, sizeof buffer) <= 0)
          std::this_thread::sleep_for(20ms);  // nobody on the device yet
      }
    });
  }
  ~PtyCaller() { HangUp(); }
  PtyCaller(const PtyCaller&) = delete;
  PtyCaller& operator=(const PtyCaller&) = delete;

  std::string Setting() const { return "TQ_COM1=" + device_; }
  void HangUp() {
    if (master_ < 0) return;
    stop_ = true;
    reader_.join();
    close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string device_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

class LastWords : public ::testing::Test {
 protected:
  // The door in SYSOP mode; with its clock running a hundred times fast (speed " x100"), five
  // minutes of a silent keyboard pass in three seconds.
  void StartAsSysop(const std::string& speed = "") {
    session_.Run("faketime -f '@2026-06-15 10:00:00" + speed + "' " + ShellQuote(QUIPS_BINARY) +
                     " " + ShellQuote(kConfiguration) + " SYSOP",
                 "FAKETIME_DONT_FAKE_MONOTONIC=1");
    ASSERT_TRUE(session_.WaitFor(kAddLinePrompt)) << session_.Screen();
  }
  // The door for a caller on COM1 with the minutes given, its clock at the speed given.
  void StartForCaller(const std::string& minutes, const std::string& speed = "") {
    std::string door_sys =
        testing_support::FileText(std::string(QUIPS_SOURCE_DIR) + "/examples/DOOR.SYS");
    door_sys.replace(door_sys.find("\r\n3600\r\n60\r\n"), 10,
                     "\r\n" + std::to_string(std::stoi(minutes) * 60) + "\r\n" + minutes);
    session_.WriteFile("DOOR.SYS", door_sys);
    session_.WriteFile("DOORCONF.CFG", "DOOR.SYS\r\nQuorvane Test Board\r\nPat\r\nSysop\r\n");
    session_.Run("faketime -f '@2026-06-15 10:00:00" + speed + "' " + ShellQuote(QUIPS_BINARY) +
                     " DOORCONF.CFG",
                 "FAKETIME_DONT_FAKE_MONOTONIC=1 " + caller_.Setting());
  }
  // What the sysop's terminal shows below the door's command once the door has ended, with
  // its colours as ColouredRows gives them.
  std::string AfterTheExit() {
    EXPECT_EQ(session_.ExitStatus(20s), 0) << session_.Screen();
    // The shell's next prompt comes after all the door wrote.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!PromptAfterTheRun() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    const std::string screen = ColouredRows(session_.Screen(true));
    const std::size_t run = screen.rfind(std::string(TmuxSession::kRunMark) + "\n");
    if (run == std::string::npos) return screen;
    const std::size_t from = run + TmuxSession::kRunMark.size() + 1;
    const std::size_t prompt = screen.find(TmuxSession::kPrompt, from);
    const std::size_t to =
        prompt == std::string::npos ? screen.size() : screen.rfind('\n', prompt) + 1;
    return screen.substr(from, to - from);
  }
  bool PromptAfterTheRun() const {
    const std::string screen = session_.Screen();
    const std::size_t run = screen.rfind(TmuxSession::kRunMark);
    return run != std::string::npos && screen.find(TmuxSession::kPrompt, run) != std::string::npos;
  }

  TmuxSession session_;
  PtyCaller caller_;
};

TEST_F(LastWords, NormalEndLeavesTheFarewell) {
  StartAsSysop();
  session_.Type("n");
  EXPECT_EQ(AfterTheExit(), std::string(kCredit) + "\n");
}

// A notice of the visit stays too, once, before the farewell.
TEST_F(LastWords, NoticeOfTheVisitStaysBeforeTheFarewell) {
  ASSERT_EQ(mkfifo((session_.directory() + "/qv-quips.qps").c_str(), 0644), 0);
  StartAsSysop();
  session_.Type("n");
  EXPECT_EQ(AfterTheExit(),
            "[12]qv-quips.qps is not a regular file\n" + std::string(kCredit) + "\n");
}

TEST_F(LastWords, AddedQuipLeavesItsLine) {
  StartAsSysop();
  session_.Type("y");
  ASSERT_TRUE(session_.WaitFor(kEnterQuip)) << session_.Screen();
  session_.Type("hello");
  ASSERT_TRUE(session_.WaitFor(">hello")) << session_.Screen();
  session_.Key("Enter");
  EXPECT_EQ(AfterTheExit(), "[9]Your Quip has been added!  " + std::string(kCredit) + "\n");
}

TEST_F(LastWords, SysopSendsTheCallerBack) {
  StartAsSysop();
  session_.Type("y");
  ASSERT_TRUE(session_.WaitFor(kEnterQuip)) << session_.Screen();
  session_.Key("F8");
  EXPECT_EQ(AfterTheExit(), "[12]Sysop requested you return to Quorvane Test Board...\n" +
                                std::string(kCredit) + "\n");
}

// The question waits no longer than any typed input: five minutes of silence end the door.
TEST_F(LastWords, SilentKeyboardAtTheQuestion) {
  StartAsSysop(" x100");
  EXPECT_EQ(AfterTheExit(),
            "[12]Sorry, but your keyboard time has expired!\n" + std::string(kCredit) + "\n");
}

// Two minutes left, and the caller never answers the question.
TEST_F(LastWords, TimeUpAtTheQuestion) {
  StartForCaller("2", " x20");  // two minutes in six seconds
  EXPECT_EQ(AfterTheExit(), "[12]Sorry, but your time is up!\n" + std::string(kCredit) + "\n");
}

TEST_F(LastWords, CarrierDropped) {
  StartForCaller("60");
  ASSERT_TRUE(session_.WaitFor(kAddLinePrompt)) << session_.Screen();
  caller_.HangUp();
  EXPECT_EQ(AfterTheExit(), "[12]Carrier Dropped...\n" + std::string(kCredit) + "\n");
}

}  // namespace
