// The sysop's monitor on a running door: the door runs headless with a caller on a socket (or
// no caller at all), the monitor runs in a tmux pane of 80x26 and is read through libvterm.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vterm.h>

#include <filesystem>
#include <string>
#include <thread>

#include "door_texts.h"
#include "program_copy.h"
#include "remote_caller.h"
#include "tests/fixtures/terminal_cells.h"
#include "tmux_session.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::RemoteCall;
using door_test::ShellQuote;
using door_test::TmuxSession;
using testing_support::Cell;

constexpr int kPaneRows = 26;

// The monitor's pane as cells: what tmux captured, replayed into a terminal emulator.
class Pane {
 public:
  explicit Pane(const std::string& capture) {
    vterm_ = vterm_new(kPaneRows, 80);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
    std::string bytes;
    for (const char c : capture) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (bytes.ends_with("\r\n")) bytes.resize(bytes.size() - 2);
    vterm_input_write(vterm_, bytes.data(), bytes.size());
  }
  ~Pane() { vterm_free(vterm_); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) {
      const VTermScreenCell cell = Cell(screen_, row, column);
      text += door_test::Utf8(cell.chars[0] ? cell.chars[0] : ' ');
    }
    return text;
  }
  int RowShowing(const std::string& text) const {
    for (int row = 0; row < kPaneRows; ++row)
      if (Row(row).find(text) != std::string::npos) return row;
    return -1;
  }
  // PC colours: ANSI orders red and blue the other way round; bright is 90-97 or bold.
  int Foreground(int row, int column) const {
    const VTermScreenCell cell = Cell(screen_, row, column);
    if (!VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
    const int index = cell.fg.indexed.idx;
    if (index >= 8) return 8 + kPcOfAnsi[index - 8];
    return kPcOfAnsi[index] + (cell.attrs.bold ? 8 : 0);
  }
  int Background(int row, int column) const {
    const VTermScreenCell cell = Cell(screen_, row, column);
    if (!VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
    return kPcOfAnsi[cell.bg.indexed.idx & 7];
  }
  bool Blinks(int row, int column) const { return Cell(screen_, row, column).attrs.blink; }

 private:
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

class MonitorTest : public ::testing::Test {
 protected:
  MonitorTest() : sysop_(kPaneRows), folder_(call_.directory() + "/monitor") {}

  std::vector<std::string> DoorEnvironment() const { return {"TQ_MONITOR=" + folder_}; }

  void StartCall() {
    call_.StartOnSocket("", DoorEnvironment());
    ASSERT_TRUE(call_.WaitFor(kAddLinePrompt)) << call_.Screen();
  }
  std::string MonitorCommand(const std::string& arguments) const {
    return "env TQ_MONITOR=" + ShellQuote(folder_) + " " + ShellQuote(QUIPS_MONITOR_BINARY) +
           arguments;
  }
  void Attach(int node = 1) {
    sysop_.Run(MonitorCommand(" " + std::to_string(node)));
    ASSERT_TRUE(sysop_.WaitFor("Monitor on node " + std::to_string(node) + ": Ctrl-] detaches"))
        << sysop_.Screen();
  }
  // The name of the door's socket once its node is known.
  std::string WaitForSocket() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored)) {
        const std::string name = entry.path().filename();
        if (name.starts_with("node") && !name.starts_with("node0.")) return name;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }
  bool PaneShows(const std::string& text) { return sysop_.WaitFor(text); }

  RemoteCall call_;
  TmuxSession sysop_;
  std::string folder_;
};

// The status rows of the example call as the door draws them (columns 1-79).
std::string CallerRow(const std::string& minutes) {
  std::string row = "   (38400) SAM CALLER";
  row.resize(39, ' ');
  row += "(B)   (GR)";
  row.resize(61, ' ');
  row += "Timeleft : " + minutes;
  row.resize(80, ' ');
  return row;
}

TEST_F(MonitorTest, AttachedMonitorShowsTheFrameAndTheStatusRowsInTheirColours) {
  StartCall();
  Attach();
  ASSERT_TRUE(PaneShows("SAM CALLER")) << sysop_.Screen();
  const Pane pane(sysop_.Cells());

  // The caller's window: the same text and colours as the caller's screen (whose terminal
  // takes the door's form feeds for line feeds: the rows stand lower there).
  int caller_column = 0;
  const int caller_title = call_.RowShowing("Interesting", &caller_column);
  ASSERT_GE(caller_title, 0) << call_.Screen();
  const int title = pane.RowShowing("Interesting");
  ASSERT_EQ(title, 2) << sysop_.Screen();
  EXPECT_EQ(pane.Row(title - 1).substr(0, 100), call_.Row(caller_title - 1).substr(0, 100));
  EXPECT_TRUE(pane.Row(title).starts_with(call_.Row(caller_title))) << pane.Row(title);
  for (int c = 0; c < 11; ++c) {
    EXPECT_EQ(pane.Foreground(title, caller_column + c),
              call_.ColourAt(caller_title, caller_column + c))
        << c;
  }
  EXPECT_EQ(pane.RowShowing(kAddLinePrompt), title + 3);

  // Row 24: black on light grey throughout; row 25: the kit's name in blue, the rest black.
  EXPECT_EQ(pane.Row(23).substr(0, 79), CallerRow(" 60").substr(0, 79)) << sysop_.Screen();
  for (int c = 0; c < 79; ++c) {
    EXPECT_EQ(pane.Foreground(23, c), 0) << c;
    EXPECT_EQ(pane.Background(23, c), 7) << c;
  }
  EXPECT_TRUE(pane.Row(24).starts_with(" Thornquiver 4.0C            Quorvane BBS Quips 1.00"))
      << pane.Row(24);
  EXPECT_EQ(pane.Row(24).substr(67, 11), "10:00 10:00");
  for (int c = 0; c < 79; ++c) {
    EXPECT_EQ(pane.Foreground(24, c), c < 17 ? 1 : 0) << c;
    EXPECT_EQ(pane.Background(24, c), 7) << c;
    EXPECT_FALSE(pane.Blinks(24, c)) << c;
  }
  // The cursor stands where the door's does: after the question.
  EXPECT_EQ(sysop_.Cursor(), "31," + std::to_string(title + 3));
  EXPECT_NE(pane.Row(25).find("Ctrl-] detaches"), std::string::npos);
}

TEST_F(MonitorTest, ChatFromTheMonitorThenF8SendsTheCallerBack) {
  StartCall();
  call_.Type("Y");
  ASSERT_TRUE(call_.WaitFor(kEnterQuip)) << call_.Screen();
  Attach();
  sysop_.Key("F10");
  ASSERT_TRUE(call_.WaitFor("This is Pat Sysop.")) << call_.Screen();
  ASSERT_TRUE(PaneShows("This is Pat Sysop.")) << sysop_.Screen();

  // Another terminal's list shows the caller in chat.
  TmuxSession other(kPaneRows);
  other.Run(MonitorCommand(""));
  ASSERT_EQ(other.ExitStatus(), 0);
  EXPECT_NE(other.OutputOfRun().find("  SAM CALLER                   60  in chat"),
            std::string::npos)
      << other.Screen();

  sysop_.Type("hi Sam");
  ASSERT_TRUE(call_.WaitFor("hi Sam")) << call_.Screen();
  call_.Type(" hello Pat");
  ASSERT_TRUE(PaneShows("hi Sam hello Pat")) << sysop_.Screen();
  ASSERT_TRUE(call_.WaitFor("hi Sam hello Pat")) << call_.Screen();
  sysop_.Key("Escape");
  ASSERT_TRUE(call_.WaitFor("Sysop ended chat at 10:00")) << call_.Screen();
  ASSERT_TRUE(PaneShows("Sysop ended chat at 10:00")) << sysop_.Screen();

  sysop_.Key("F8");
  ASSERT_TRUE(call_.WaitFor("Sysop requested you return to Quorvane Test Board..."))
      << call_.Screen();
  EXPECT_EQ(call_.WaitForExit(), 0);
  EXPECT_EQ(call_.FileText("DOOR.SYS"), door_test::DoorSysWrittenBack());
  // The monitor keeps the door's last screen and says it ended.
  ASSERT_TRUE(PaneShows("The door on node 1 has ended.")) << sysop_.Screen();
  EXPECT_GE(Pane(sysop_.Cells()).RowShowing("Sysop requested you return to"), 0) << sysop_.Screen();
  sysop_.Key("Enter");
  ASSERT_EQ(sysop_.ExitStatus(), 0);
  EXPECT_NE(sysop_.OutputOfRun().find("The door on node 1 has ended."), std::string::npos);
}

std::string Int16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A PCB14 record of a local call on node 5 with no flags set, and the 16 bytes newer boards add.
std::string LocalPcb14() {
  std::string record(128, '.');
  record.replace(0, 9, "-1 0 0 0  ");
  record.replace(11, 12, "Y 2400 2400");
  record.replace(23, 2, Int16(5));
  record.replace(78, 2, Int16(10));
  record.replace(84, 25, "SAM CALLER               ");
  record.replace(109, 2, Int16(20));
  record[111] = 5;
  record[125] = '0';
  return record + "sixteen more....";
}

TEST_F(MonitorTest, AltXFromTheMonitorShowsOnTheStatusRowsAndInTheDropFile) {
  call_.WriteFile("DOORCONF.CFG", "PCBOARD.SYS\r\nQuorvane Test Board\r\nPat\r\nSysop\r\n");
  call_.WriteFile("PCBOARD.SYS", LocalPcb14());
  call_.StartWith(DoorEnvironment());
  // The monitor is the only keyboard of a headless door without a caller.
  ASSERT_EQ(WaitForSocket().substr(0, 6), "node5.");
  Attach(5);
  ASSERT_TRUE(PaneShows(kAddLinePrompt)) << sysop_.Screen();
  sysop_.Type("Y");
  ASSERT_TRUE(PaneShows(kEnterQuip)) << sysop_.Screen();
  sysop_.Key("M-x");
  ASSERT_TRUE(PaneShows("10:00X10:00")) << sysop_.Screen();
  {
    const Pane pane(sysop_.Cells());
    EXPECT_EQ(pane.Row(24).substr(67, 11), "10:00X10:00");
    EXPECT_TRUE(pane.Blinks(24, 72));
    EXPECT_EQ(pane.Foreground(24, 72), 7);
    EXPECT_EQ(pane.Background(24, 72), 0);
    EXPECT_FALSE(pane.Blinks(24, 71));
  }
  sysop_.Key("F8");
  EXPECT_EQ(call_.WaitForExit(), 0);
  EXPECT_EQ(call_.FileText("PCBOARD.SYS").substr(8, 1), "X");
  ASSERT_TRUE(PaneShows("The door on node 5 has ended.")) << sysop_.Screen();
}

TEST_F(MonitorTest, AnotherUserIsRefusedAndADetachedDoorGoesOn) {
  StartCall();
  // Reachable for user nobody, so that the monitor's check of the folder is what keeps it out
  // (the door's own check is the server's unit test's).
  namespace fs = std::filesystem;
  fs::permissions(call_.directory(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  for (const auto& entry : fs::directory_iterator(folder_))
    fs::permissions(entry.path(), fs::perms::all);
  const std::string monitor = door_test::CopyOthersMayRun(QUIPS_MONITOR_BINARY);
  sysop_.Run("setpriv --reuid=65534 --regid=65534 --clear-groups env TQ_MONITOR=" +
             ShellQuote(folder_) + " " + ShellQuote(monitor) + " 1");
  ASSERT_EQ(sysop_.ExitStatus(), 1) << sysop_.Screen();
  EXPECT_NE(sysop_.OutputOfRun().find("The monitor folder ( " + folder_ +
                                      " ) is refused: it belongs to user 0, not to user 65534."),
            std::string::npos)
      << sysop_.Screen();

  Attach();
  sysop_.Key("F5");  // the shell is not for a monitor's terminal
  ASSERT_TRUE(PaneShows("F5: the shell runs only at the door's own console.")) << sysop_.Screen();
  sysop_.Key("C-]");
  ASSERT_EQ(sysop_.ExitStatus(), 0) << sysop_.Screen();
  EXPECT_NE(sysop_.OutputOfRun().find("Detached from node 1; the door goes on."),
            std::string::npos);

  // The caller's visit goes on to its normal end.
  call_.Type("N");
  EXPECT_EQ(call_.WaitForExit(), 0);
  EXPECT_EQ(call_.FileText("DOOR.SYS"), door_test::DoorSysWrittenBack());
  EXPECT_TRUE(fs::is_empty(folder_));
}

// The process of the door on a node, from its socket's name.
std::string ProcessOf(const std::string& socket) { return socket.substr(socket.find('.') + 1); }

std::string Padded(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

TEST_F(MonitorTest, ListShowsTheNodeTheCallerTheMinutesAndWhereTheCallerIs) {
  StartCall();
  const std::string process = ProcessOf(WaitForSocket());
  sysop_.Run(MonitorCommand(""));
  ASSERT_EQ(sysop_.ExitStatus(), 0);
  EXPECT_EQ(sysop_.OutputOfRun(),
            "Node  Process  Caller                     Left  Where\n"
            "   1  " +
                Padded(process, 7) +
                "  SAM CALLER                   60  at the question\n\n"
                "quips-monitor NODE attaches to a node's screen and keyboard; Ctrl-] detaches.\n");
  call_.Type("Y");
  ASSERT_TRUE(call_.WaitFor(kEnterQuip)) << call_.Screen();
  sysop_.Run(MonitorCommand(""));
  ASSERT_EQ(sysop_.ExitStatus(), 0);
  EXPECT_NE(sysop_.OutputOfRun().find("  SAM CALLER                   60  typing a quip\n"),
            std::string::npos)
      << sysop_.Screen();
}

TEST_F(MonitorTest, TwoDoorsOnOneNodeAreToldApartByTheirProcess) {
  StartCall();
  const std::string first = ProcessOf(WaitForSocket());
  RemoteCall second_call;
  second_call.StartOnSocket("", DoorEnvironment());
  ASSERT_TRUE(second_call.WaitFor(kAddLinePrompt)) << second_call.Screen();
  std::string second;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (second.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename();
      if (name.starts_with("node1.") && ProcessOf(name) != first) second = ProcessOf(name);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(second, "");
  const bool first_listed_first = std::stol(first) < std::stol(second);
  const std::string& low = first_listed_first ? first : second;
  const std::string& high = first_listed_first ? second : first;

  sysop_.Run(MonitorCommand(""));
  ASSERT_EQ(sysop_.ExitStatus(), 0);
  EXPECT_EQ(sysop_.OutputOfRun(),
            "Node  Process  Caller                     Left  Where\n"
            "   1  " +
                Padded(low, 7) + "  SAM CALLER                   60  at the question\n" + "   1  " +
                Padded(high, 7) +
                "  SAM CALLER                   60  at the question\n\n"
                "quips-monitor NODE attaches to a node's screen and keyboard; Ctrl-] detaches.\n"
                "More than one door runs on node 1: quips-monitor 1.PROCESS attaches to one of "
                "them.\n");
  sysop_.Run(MonitorCommand(" 1"));
  ASSERT_EQ(sysop_.ExitStatus(), 1);
  EXPECT_EQ(sysop_.OutputOfRun(), "More than one door runs on node 1 ( 1." + low + ", 1." + high +
                                      " ): attach to one by its number, as quips-monitor 1." + low +
                                      ".\n");

  // The second door, named by its process, is the one the monitor's keys reach.
  second_call.Type("Y");
  ASSERT_TRUE(second_call.WaitFor(kEnterQuip)) << second_call.Screen();
  sysop_.Run(MonitorCommand(" 1." + second));
  ASSERT_TRUE(PaneShows("Monitor on node 1." + second + ": Ctrl-] detaches")) << sysop_.Screen();
  sysop_.Key("F8");
  ASSERT_TRUE(second_call.WaitFor("Sysop requested you return to")) << second_call.Screen();
  EXPECT_EQ(second_call.WaitForExit(), 0);
  ASSERT_TRUE(PaneShows("The door on node 1." + second + " has ended.")) << sysop_.Screen();
  sysop_.Key("Enter");
  ASSERT_EQ(sysop_.ExitStatus(), 0);
  sysop_.Run(MonitorCommand(" 1.1"));
  ASSERT_EQ(sysop_.ExitStatus(), 1);
  EXPECT_EQ(sysop_.OutputOfRun(), "No door 1.1 is running ( " + folder_ + " ).\n");

  // The first door never saw those keys: its caller is still at the question.
  call_.Type("N");
  EXPECT_EQ(call_.WaitForExit(), 0);
  EXPECT_EQ(call_.FileText("DOOR.SYS"), door_test::DoorSysWrittenBack());
}

// Every cell of the door's own 80x25 console and of the monitor's first 25 rows: the same
// character, colours and blink.
void ExpectSameScreens(const Pane& door, const Pane& monitor) {
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(monitor.Row(row), door.Row(row)) << row;
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(monitor.Foreground(row, c), door.Foreground(row, c)) << row << "," << c;
      ASSERT_EQ(monitor.Background(row, c), door.Background(row, c)) << row << "," << c;
      ASSERT_EQ(monitor.Blinks(row, c), door.Blinks(row, c)) << row << "," << c;
    }
  }
}

TEST_F(MonitorTest, BesideTheDoorsOwnConsoleBothShowTheSameAndBothKeyboardsType) {
  TmuxSession console;  // the door's own terminal, 80x25
  // The wall clock held near the start of a minute: the status rows do not change under the test.
  console.Run("env TQ_MONITOR=" + ShellQuote(folder_) + " faketime -f '@2026-06-15 10:00:02' " +
              ShellQuote(QUIPS_BINARY) + " " +
              ShellQuote(std::string(QUIPS_SOURCE_DIR) + "/examples/DOORCONF.CFG") + " SYSOP");
  ASSERT_TRUE(console.WaitFor(kAddLinePrompt)) << console.Screen();
  const std::string name = WaitForSocket();
  ASSERT_TRUE(name.starts_with("node1.")) << name;
  Attach(1);
  ASSERT_TRUE(PaneShows(kAddLinePrompt)) << sysop_.Screen();
  ExpectSameScreens(Pane(console.Cells()), Pane(sysop_.Cells()));
  EXPECT_EQ(sysop_.Cursor(), console.Cursor());

  sysop_.Type("Y");
  ASSERT_TRUE(console.WaitFor(kEnterQuip)) << console.Screen();
  sysop_.Type("from the monitor");
  ASSERT_TRUE(console.WaitFor(">from the monitor")) << console.Screen();
  console.Type(", from the console");
  ASSERT_TRUE(PaneShows(">from the monitor, from the console")) << sysop_.Screen();
  sysop_.Key("M-n");  // the flag blinks on row 25 of both
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Pane(console.Cells()).Row(24).substr(72, 1) != "N" &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(Pane(console.Cells()).Row(24).substr(72, 1), "N") << console.Screen();
  ASSERT_TRUE(sysop_.WaitFor(Pane(console.Cells()).Row(24).substr(67, 11))) << sysop_.Screen();
  ExpectSameScreens(Pane(console.Cells()), Pane(sysop_.Cells()));
  EXPECT_EQ(sysop_.Cursor(), console.Cursor());

  console.Key("Enter");
  ASSERT_EQ(console.ExitStatus(), 0) << console.Screen();
  ASSERT_TRUE(PaneShows("The door on node 1 has ended.")) << sysop_.Screen();
  EXPECT_GE(Pane(sysop_.Cells()).RowShowing("from the monitor, from the console"), 0);
}

}  // namespace
