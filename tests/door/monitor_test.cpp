// The sysop's monitor on a running door: the door runs headless with a caller on a socket (or
// no caller at all), the monitor runs in a tmux pane of 80x26 and is read through libvterm.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vterm.h>

#include <filesystem>
#include <string>

#include "remote_caller.h"
#include "tmux_session.h"

namespace {

using door_test::RemoteCall;
using door_test::ShellQuote;
using door_test::TmuxSession;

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
      const VTermScreenCell cell = Cell(row, column);
      const std::uint32_t c = cell.chars[0] ? cell.chars[0] : ' ';
      if (c < 0x80) {
        text += static_cast<char>(c);
      } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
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
    const VTermScreenCell cell = Cell(row, column);
    if (!VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
    const int index = cell.fg.indexed.idx;
    if (index >= 8) return 8 + kPcOfAnsi[index - 8];
    return kPcOfAnsi[index] + (cell.attrs.bold ? 8 : 0);
  }
  int Background(int row, int column) const {
    const VTermScreenCell cell = Cell(row, column);
    if (!VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
    return kPcOfAnsi[cell.bg.indexed.idx & 7];
  }
  bool Blinks(int row, int column) const { return Cell(row, column).attrs.blink; }

 private:
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

class MonitorTest : public ::testing::Test {
 protected:
  MonitorTest() : sysop_(kPaneRows), folder_(call_.directory() + "/monitor") {}

  std::vector<std::string> DoorEnvironment() const { return {"TQ_MONITOR=" + folder_}; }

  void StartCall() {
    call_.StartOnSocket("", DoorEnvironment());
    ASSERT_TRUE(call_.WaitFor("Do you want to add a line? [N]:")) << call_.Screen();
  }
  std::string MonitorCommand(const std::string& arguments) const {
    return "TQ_MONITOR=" + ShellQuote(folder_) + " " + ShellQuote(QUIPS_MONITOR_BINARY) +
           arguments;
  }
  void Attach() {
    sysop_.Run(MonitorCommand(" 1"));
    ASSERT_TRUE(sysop_.WaitFor("Monitor on node 1: Ctrl-] detaches")) << sysop_.Screen();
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
  EXPECT_EQ(pane.RowShowing("Do you want to add a line? [N]:"), title + 3);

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

}  // namespace
