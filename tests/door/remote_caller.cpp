/*
 * Plays the caller at the far end of the door's line: it forks the door into a node's folder,
 * keeps one end of a socket pair or pseudo-terminal, and feeds what arrives to an 80 by 25
 * libvterm screen that tests search. The Start methods set up the line and hand over to Launch.
 * Output enters received_ and the screen through ReadSome, which the waiting and typing methods
 * call as they go; no thread reads in the background, so a test sees new output only after one of
 * them has run. WaitForExit reaps the child, and the destructor kills one that is still there.
 */
#include "remote_caller.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "program_copy.h"
#include "tests/fixtures/files.h"
#include "tests/fixtures/other_users.h"
#include "tests/fixtures/terminal_cells.h"

namespace door_test {

namespace {

// Tried in this order in the child; the first readable one is preloaded, and without any the door
// runs on the real wall clock.
constexpr const char* kFakeTimeLibraries[] = {
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
    "/usr/lib/aarch64-linux-gnu/faketime/libfaketimeMT.so.1",
    "/usr/lib/faketime/libfaketimeMT.so.1"};

// A caller's terminal program shows the door's bytes in code page 437, as a PC did: the upper
// half becomes the glyphs (box drawing, blocks) before the terminal sees them.
std::string Cp437AsUtf8(std::string_view bytes) {
  // Built once, on the first call. A byte iconv cannot convert, or a missing converter, gives "?",
  // so each upper-half byte still fills a cell. Byte 0xC4, for example, is entry 0x44 and becomes
  // the three UTF-8 bytes of U+2500.
  static const auto table = [] {
    std::array<std::string, 128> glyphs;
    iconv_t convert = iconv_open("UTF-8", "CP437");
    for (int b = 0x80; b <= 0xFF; ++b) {
      char in = static_cast<char>(b), out[8];
      char* in_at = &in;
      char* out_at = out;
      std::size_t in_left = 1, out_left = sizeof out;
      if (convert != reinterpret_cast<iconv_t>(-1) &&
          iconv(convert, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1))
        glyphs[b - 0x80].assign(out, out_at);
      else
        glyphs[b - 0x80] = "?";
    }
    if (convert != reinterpret_cast<iconv_t>(-1)) iconv_close(convert);
    return glyphs;
  }();
  std::string text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      text += c;
    else
      text += table[b - 0x80];
  }
  return text;
}

}  // namespace

// The range picks the length: U+00E9 gives C3 A9 and U+2500 gives E2 94 80. Three bytes are the
// longest form here, so the character has to be below U+10000.
std::string Utf8(std::uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string ExampleDoorSys() {
  return testing_support::FileText(std::string(QUIPS_SOURCE_DIR) + "/examples/DOOR.SYS");
}

std::string DoorSysAtRate(const std::string& rate) {
  std::string text = ExampleDoorSys();
  text.replace(text.find("38400"), 5, rate);
  return text;
}

// Tests compare the whole drop file with this text, so each padding blank and CRLF counts; only
// the second line varies, with the rate.
std::string DoorSysWrittenBack(const std::string& rate) {
  return "COM1:\r\n " + rate +
         " \r\n 8 \r\n 1 \r\nN\r\nY\r\nN\r\nY\r\nN\r\nSAM CALLER\r\nSpringfield, IL         \r\n"
         "217 555-0101 \r\n217 555-0199 \r\nSECRET      \r\n 110 \r\n 42 \r\n06/14/26            "
         "\r\n 3600 \r\n 60 \r\nGR\r\n 24 \r\nN\r\n1,2,3\r\n 5 \r\n12/31/26  \r\n 77 \r\n"
         "Z    \r\n 3 \r\n 9 \r\n 1234 \r\n 5000 \r\n";
}

RemoteCall::RemoteCall() {
  char pattern[] = "/tmp/quips-remote-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  WriteFile("DOORCONF.CFG", "DOOR.SYS\r\nQuorvane Test Board\r\nPat\r\nSysop\r\n");
  WriteFile("DOOR.SYS", ExampleDoorSys());
  SetUpTerminal();
}

// Visits a folder that already exists: no files are written into it here, and the destructor
// leaves it in place.
RemoteCall::RemoteCall(std::string directory)
    : directory_(std::move(directory)), own_directory_(false) {
  SetUpTerminal();
}

void RemoteCall::SetUpTerminal() {
  vterm_ = vterm_new(25, 80);
  vterm_set_utf8(vterm_, 1);
  // libvterm hands over the bytes of pressed keys, and its answers to the door's queries, through
  // this callback. It keeps the pointer to this object, which therefore has to stay at its
  // address.
  vterm_output_set_callback(
      vterm_,
      [](const char* bytes, std::size_t size, void* self) {
        static_cast<RemoteCall*>(self)->keyboard_.append(bytes, size);
      },
      this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(screen_, 1);
}

// Goes straight to the terminal, so the text is on the screen but not in received_, and it must be
// UTF-8 already.
void RemoteCall::ShownBeforeTheCall(std::string_view text) {
  vterm_input_write(vterm_, text.data(), text.size());
}

RemoteCall::~RemoteCall() {
  // WaitForExit sets door_ to -1 once it has reaped the child, so a process number that has since
  // been reused is not killed here. A live door is ended before its folder is removed, so it
  // cannot write there meanwhile.
  if (door_ > 0) {
    kill(door_, SIGKILL);
    waitpid(door_, nullptr, 0);
  }
  if (line_ >= 0) close(line_);
  vterm_free(vterm_);
  if (!own_directory_) return;
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void RemoteCall::WriteFile(const std::string& name, std::string_view bytes) const {
  testing_support::WriteFile(directory_ + "/" + name, bytes);
}

std::string RemoteCall::FileText(const std::string& name) const {
  return testing_support::FileText(directory_ + "/" + name);
}

namespace {

// A socket pair whose first end is the caller's (non-blocking, not inherited, never at
// kDoorSocket, where the child puts the second).
void CallerPair(int& caller, int& door) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) throw std::runtime_error("socketpair");
  caller = pair[0];
  door = pair[1];
  // F_DUPFD gives the lowest free number above kDoorSocket. The first descriptor must then be
  // closed, or closing line_ later would not hang up.
  if (caller == kDoorSocket) {
    caller = fcntl(pair[0], F_DUPFD, kDoorSocket + 1);
    close(pair[0]);
  }
  // Without close-on-exec the door would inherit the caller's end too and would not see a hang-up
  // when the test closes its own.
  fcntl(caller, F_SETFD, FD_CLOEXEC);
  fcntl(caller, F_SETFL, fcntl(caller, F_GETFL) | O_NONBLOCK);
}

}  // namespace

void RemoteCall::StartOnSocket(const std::string& options,
                               const std::vector<std::string>& environment) {
  int door_end = -1;
  CallerPair(line_, door_end);
  std::vector<std::string> settings = environment;
  settings.push_back("TQ_COM1=fd:" + std::to_string(kDoorSocket) + options);
  Launch(settings, door_end, {});
  // The child has its own copy by now. While this one stayed open, the caller's end would not
  // reach end of file after the door's exit.
  close(door_end);
}

// kTerminal gives the program a pseudo-terminal as its controlling one, and kStdio puts the socket
// on its descriptors 0 and 1. kNone makes no line at all; any other value leaves the socket at
// kDoorSocket.
void RemoteCall::StartProgram(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment, HandOver how) {
  if (how == HandOver::kTerminal) {
    const int terminal = OpenCallersTerminal();
    Launch(environment, -1, {.descriptor = terminal, .controlling = true}, arguments);
    close(terminal);
    return;
  }
  int door_end = -1;
  if (how != HandOver::kNone) CallerPair(line_, door_end);
  const bool on_stdio = how == HandOver::kStdio;
  Launch(environment, on_stdio ? -1 : door_end, {.descriptor = on_stdio ? door_end : -1},
         arguments);
  if (door_end >= 0) close(door_end);
}

void RemoteCall::TakeLine(int descriptor) {
  line_ = descriptor;
  fcntl(line_, F_SETFD, FD_CLOEXEC);
  fcntl(line_, F_SETFL, fcntl(line_, F_GETFL) | O_NONBLOCK);
}

// The caller keeps the master side in line_; the slave side is returned, and whoever called must
// close it once the child has it. The size matches the screen made in SetUpTerminal.
int RemoteCall::OpenCallersTerminal() {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int terminal = -1;
  if (openpty(&line_, &terminal, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  fcntl(line_, F_SETFD, FD_CLOEXEC);
  return terminal;
}

void RemoteCall::StartOnCallersTerminal(const std::string& line) {
  const int terminal = OpenCallersTerminal();
  Launch({"TQ_COM1=" + line, "TERM=xterm"}, -1, {.descriptor = terminal, .controlling = true});
  close(terminal);
}

void RemoteCall::StartWith(const std::vector<std::string>& environment) {
  Launch(environment, -1, {});
}

void RemoteCall::Launch(const std::vector<std::string>& settings, int door_socket, StandardIo io,
                        const std::vector<std::string>& program) {
  // The door has started once this closes: its end closes on exec.
  int started[2];
  if (pipe2(started, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  door_ = fork();
  if (door_ < 0) throw std::runtime_error("fork");
  if (door_ > 0) {
    close(started[1]);
    char ignored;
    // The read gives 0 when exec or the child's _exit closes the last write end; a signal only
    // makes it try again. Launch thus returns after a failed start too, which WaitForExit then
    // reports as 127. A signal sent after a good start reaches the door, not the forked test.
    while (read(started[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    close(started[0]);
    return;
  }
  // The child: the node's directory, its descriptors, its environment, then the door.
  if (chdir(directory_.c_str()) != 0) _exit(127);
  if (door_socket >= 0 && dup2(door_socket, kDoorSocket) < 0) _exit(127);
  // setsid has to come first: only a session leader without a terminal may take one as its
  // controlling terminal.
  if (io.controlling && (setsid() < 0 || ioctl(io.descriptor, TIOCSCTTY, 0) != 0)) _exit(127);
  const int standard = io.descriptor >= 0 ? io.descriptor : open("/dev/null", O_RDWR);
  dup2(standard, 0);
  dup2(standard, 1);
  // A door given its environment whole has only that; else only a door on the caller's own
  // terminal decides for itself whether a console is there.
  if (replace_environment_)
    clearenv();
  else if (io.controlling)
    unsetenv("TQ_CONSOLE");
  else
    setenv("TQ_CONSOLE", "none", 1);
  // Opened before BecomeUser, with the test's own rights, so it works even where the door's user
  // may not create files in the node.
  const int errors = open("door-stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(errors, 2);
  if (block_hang_ups_) {
    sigset_t hang_ups;
    sigemptyset(&hang_ups);
    for (const int s : {SIGHUP, SIGTERM, SIGINT}) sigaddset(&hang_ups, s);
    sigprocmask(SIG_BLOCK, &hang_ups, nullptr);
  }
  // The tick and the line waits keep the real monotonic clock; only the wall clock is held.
  setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
  // These come after the console default, so a test's own TQ_CONSOLE wins, while FAKETIME below
  // overrides one given here. The split is at the first equals sign: "TQ_TRACE=ports:node1.trace"
  // sets TQ_TRACE to "ports:node1.trace".
  for (const std::string& setting : settings) {
    const std::size_t equals = setting.find('=');
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
  // libfaketime preloaded into the door itself (the faketime program would stand between the
  // test and the door's process and take its signals).
  setenv("FAKETIME", "@2026-06-15 10:00:00", 1);
  for (const char* library : kFakeTimeLibraries) {
    if (access(library, R_OK) != 0) continue;
    setenv("LD_PRELOAD", library, 1);
    break;
  }
  if (!testing_support::BecomeUser(run_as_)) _exit(127);
  std::vector<std::string> words = program;
  if (words.empty()) {
    words = {door_binary_, "DOORCONF.CFG"};
    words.insert(words.end(), keywords_.begin(), keywords_.end());
  }
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  execv(arguments[0], arguments.data());
  // Reached only when execv fails. _exit skips the exit handlers inherited from the test program,
  // one of which may remove the folder of program copies the parent still uses.
  _exit(127);
}

// Does one poll and at most one read. False covers a timeout, a closed line, end of file and an
// error alike, so it does not prove that the door has gone. received_ keeps the bytes as they
// came; only the screen gets the converted form.
bool RemoteCall::ReadSome(int timeout_ms, std::size_t most) {
  if (line_ < 0) return false;
  pollfd p{line_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(line_, buffer, std::min(most, sizeof buffer));
  if (n <= 0) return false;
  received_.append(buffer, static_cast<std::size_t>(n));
  const std::string_view arrived(buffer, static_cast<std::size_t>(n));
  const std::string shown = utf8_terminal_ ? std::string(arrived) : Cp437AsUtf8(arrived);
  vterm_input_write(vterm_, shown.data(), shown.size());
  return true;
}

// The screen is searched before the clock is checked or anything is read, so text already there
// succeeds at once. The text must fit on one row and still be visible; what has scrolled away is
// not found.
bool RemoteCall::WaitFor(std::string_view text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (RowShowing(text) < 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    ReadSome(10);
  }
  return true;
}

void RemoteCall::ReadArrived() {
  // Only what waits now: reading until nothing waits would follow a door that refills the
  // socket as fast as it is read to the end of its output.
  int waiting = 0;
  if (line_ < 0 || ioctl(line_, FIONREAD, &waiting) != 0) return;
  const std::size_t before = received_.size();
  const auto wanted = static_cast<std::size_t>(waiting);
  // One read takes 65536 bytes at most, so 100000 waiting bytes need a second round limited to
  // 34464. The limit keeps output that arrives meanwhile for a later call.
  while (received_.size() - before < wanted && ReadSome(0, wanted - (received_.size() - before))) {
  }
}

// A partial write drops only the part that was taken. There is no time limit, so the line must
// still be open and the door must go on reading.
void RemoteCall::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(line_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      ReadSome(10);  // the door may be waiting for us to read
    }
  }
}

std::size_t RemoteCall::FloodWithoutReading(std::string_view request, std::size_t most,
                                            std::chrono::milliseconds quiet) {
  // The request must not be empty, or this fill would never end.
  std::string flood;
  while (flood.size() < 65536) flood += request;
  std::size_t sent = 0;
  auto last_taken = std::chrono::steady_clock::now();
  // Ends at `most` bytes or after `quiet` without the door taking any; each successful write
  // starts the quiet time again.
  while (sent < most && std::chrono::steady_clock::now() - last_taken < quiet) {
    pollfd p{line_, POLLOUT, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    const ssize_t n = write(line_, flood.data(), std::min(flood.size(), most - sent));
    if (n <= 0) continue;
    sent += static_cast<std::size_t>(n);
    last_taken = std::chrono::steady_clock::now();
  }
  return sent;
}

// stol skips the blanks after the label and stops at the unit, so "VmRSS:   5120 kB" gives 5120.
// Once the door has been reaped there is no such file to read, and the result is 0.
long RemoteCall::ResidentKb() const {
  std::ifstream in("/proc/" + std::to_string(door_) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

// The keys pass through libvterm, so they are encoded as the terminal's present modes require. Its
// callback gathers them in keyboard_, and Type sends them together at the end.
void RemoteCall::TypeKeys(std::u32string_view characters) {
  keyboard_.clear();  // only the keys go to the door, not the terminal's answers to queries
  for (const char32_t c : characters) {
    if (c == U'\r') {
      vterm_keyboard_key(vterm_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
    } else if (c == U'\b') {
      vterm_keyboard_key(vterm_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
    } else {
      vterm_keyboard_unichar(vterm_, c, VTERM_MOD_NONE);
    }
  }
  Type(keyboard_);
}

void RemoteCall::HangUp() {
  close(line_);
  line_ = -1;
}

std::string RemoteCall::Row(int row) const {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    const VTermScreenCell cell = testing_support::Cell(screen_, row, column);
    text += Utf8(cell.chars[0] ? cell.chars[0] : ' ');
  }
  // On a blank row nothing is found, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string RemoteCall::Screen() const {
  std::string screen;
  for (int row = 0; row < 25; ++row) screen += Row(row) + "\n";
  return screen;
}

int RemoteCall::RowShowing(std::string_view text, int* column_of) const {
  for (int row = 0; row < 25; ++row) {
    const std::string shown = Row(row);
    const std::size_t at = shown.find(text);
    if (at == std::string::npos) continue;
    if (column_of) {
      // Columns count cells, not UTF-8 bytes.
      int column = 0;
      // UTF-8 continuation bytes are skipped: with one box glyph before "Hi", `at` is 3 but the
      // column is 1.
      for (std::size_t i = 0; i < at; ++i)
        if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80) ++column;
      *column_of = column;
    }
    return row;
  }
  return -1;
}

// Gives the PC colour from 0 to 15, or -1 for a colour not set by index. Bold counts as bright:
// ANSI red, index 1, with bold gives 4 + 8 = 12, and bright red, index 9, gives 12 as well.
int RemoteCall::ColourAt(int row, int column) const {
  const VTermScreenCell cell = testing_support::Cell(screen_, row, column);
  if (!VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
  // ANSI orders red and blue the other way round from the PC.
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int index = cell.fg.indexed.idx;
  if (index >= 8) return 8 + kPcOfAnsi[index - 8];
  return kPcOfAnsi[index] + (cell.attrs.bold ? 8 : 0);
}

void RemoteCall::Signal(int signal_number) const {
  // After WaitForExit door_ is -1, and kill with -1 would signal every process this user may
  // signal.
  if (door_ > 0) kill(door_, signal_number);
}

// A door ended by a signal gives 128 plus its number, so SIGKILL gives 137. No value means it was
// still running at the timeout; it is left alone, and a later call may wait again.
std::optional<int> RemoteCall::WaitForExit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(door_, &status, WNOHANG) == door_) {
      door_ = -1;
      // What the door sent before it ended is the caller's too, read or not.
      while (ReadSome(0)) {
      }
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    // Keep reading: a door that waits for room must not be held up by this side.
    if (!ReadSome(1)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Call this before starting the door, since Launch reads both fields. The copy is made here with
// the test's own rights, as the other user may be unable to reach the build folder.
void RemoteCall::RunAsUser(uid_t uid) {
  run_as_ = uid;
  door_binary_ = CopyOthersMayRun(QUIPS_BINARY);
}

}  // namespace door_test
