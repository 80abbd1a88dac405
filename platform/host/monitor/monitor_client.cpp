/*
 * Attaches to one running door over its socket, mirrors the door's screen on this terminal and
 * passes typed keys back. Bytes from the socket are decoded into a DoorScreen; once a frame is
 * complete, its cells are copied into the emulated video memory, from which the console draws.
 * Keys go the other way, out of the emulated keyboard and into key records. The welcome has to
 * arrive before the console opens, because it tells whether the screen is monochrome and because a
 * refusal is printed as a plain line.
 */
#include "platform/host/monitor/monitor_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/host/base/cp437.h"
#include "platform/host/base/event_wait.h"
#include "platform/host/base/signals.h"
#include "platform/host/console/console.h"
#include "platform/host/console/console_state.h"
#include "platform/host/monitor/monitor_listing.h"
#include "platform/host/monitor/monitor_protocol.h"
#include "platform/machine/bios.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"

namespace host {

namespace {

// One limit for the whole wait, however many reads the welcome takes.
constexpr auto kAttachWait = std::chrono::seconds(5);

struct Attachment {
  int socket = -1;
  std::string label;  // "node 3"
  DoorScreen screen;
  // Set by a closed or undecodable stream, a failed send or the door's own end message; it ends
  // the loop in RunAttached.
  bool door_gone = false;
  std::string note;  // the row under the door's screen
};

bool SendAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed socket into an error; SIGPIPE would by default end
    // the program.
    const ssize_t n = send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A full send buffer gets up to a second to drain; after that the send fails, and SendKeys
      // takes the door for gone.
      pollfd fd{descriptor, POLLOUT, 0};
      if (poll(&fd, 1, 1000) <= 0) return false;
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads what the door sent; false once the door has closed its end.
bool ReadDoor(Attachment& a) {
  // Reads until the socket is empty, so frames that piled up merge into one screen and RunAttached
  // draws just the newest state.
  for (;;) {
    char bytes[8192];
    const ssize_t n = recv(a.socket, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    ReadDoorMessages(a.screen, std::string_view(bytes, static_cast<std::size_t>(n)));
    // After an undecodable message nothing tells where the next one begins, so the stream counts
    // as closed.
    if (a.screen.broken) return false;
  }
}

bool WaitForWelcome(Attachment& a) {
  const auto deadline = std::chrono::steady_clock::now() + kAttachWait;
  while (!a.screen.attached && a.screen.refusal.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{a.socket, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
    // A door may answer and close at once: an answer among the last bytes still counts, and the
    // loop's condition picks it up.
    if (!ReadDoor(a) && !a.screen.attached && a.screen.refusal.empty()) return false;
  }
  return a.screen.attached;
}

void Video(std::uint8_t function, std::uint16_t cx, std::uint16_t dx) {
  machine::Regs regs;
  regs.set_ah(function);
  regs.cx = cx;
  regs.dx = dx;
  machine::Int(machine::kIntVideo, regs);
}

// The door's frame goes into this program's own video memory, and the console draws it.
void ShowFrame(Attachment& a) {
  const DoorScreen& s = a.screen;
  std::memcpy(machine::MemoryAt(machine::VideoMemorySegment(), 0), s.cells.data(), sizeof s.cells);
  // The high byte is the cursor's first scan line, the low byte its last; bit 5 of the high byte
  // (0x2000) hides the cursor.
  Video(0x01, s.cursor.visible ? 0x0607 : 0x2000, 0);
  // The row goes in the high byte: row 24, column 79 gives 0x184F.
  Video(0x02, 0, static_cast<std::uint16_t>(s.cursor.row << 8 | s.cursor.column));
  RenderConsole();
}

// The note goes below the door's 25 rows; a shorter terminal has it over the last row until the
// door's next frame draws that row again.
void ShowNote(const Attachment& a) {
  if (a.note.empty() || LINES < 1) return;
  // On a 24-line terminal this is min(25, 23) = 23, a row of the door's own screen, so the console
  // must be invalidated below to draw that row afresh.
  const int row = std::min(kConsoleRows, LINES - 1);
  attrset(A_REVERSE);
  mvaddnstr(row, 0, a.note.c_str(), std::min(COLS, kConsoleColumns));
  clrtoeol();
  attrset(A_NORMAL);
  if (row < kConsoleRows) InvalidateConsole();
  // Writing the note moved the terminal's cursor, so it goes back to the door's position, or to
  // the last line of a shorter terminal.
  const machine::HardwareCursor cursor = machine::Cursor();
  move(std::min<int>(cursor.row, LINES - 1), cursor.column);
  refresh();
}

std::uint16_t TakeKey() {
  machine::Regs regs;
  // Function 01 only looks for a key, while function 00 removes one and waits if there is none;
  // looking first keeps this from blocking. 0 stands for no key.
  regs.set_ah(0x01);
  machine::Int(machine::kIntKeyboard, regs);
  if (regs.zero) return 0;
  regs = {};
  machine::Int(machine::kIntKeyboard, regs);
  return regs.ax;
}

enum class Outcome { kGoOn, kDetach };

Outcome SendKeys(Attachment& a) {
  PollConsoleKeys();
  while (const std::uint16_t key = TakeKey()) {
    if (key == kDetachKey) return Outcome::kDetach;
    // Once a send has failed, the keys still queued are taken and dropped, but a Ctrl-] among them
    // still detaches.
    if (a.door_gone) continue;
    if (key == kShellKey) {
      a.note = "F5: the shell runs only at the door's own console.";
      ShowNote(a);
      continue;
    }
    if (!SendAll(a.socket, EncodeKeyRecord(key))) a.door_gone = true;
  }
  return Outcome::kGoOn;
}

// After the door ended: its last screen stays until any key.
void WaitForAnyKey() {
  while (!PendingSignal()) {
    WaitForEvent(std::chrono::seconds(1));
    PollConsoleKeys();
    if (TakeKey()) return;
  }
}

int RunAttached(Attachment& a) {
  a.note = "Monitor on " + a.label + ": Ctrl-] detaches, the door goes on.";
  ShowFrame(a);
  ShowNote(a);
  WatchDescriptor(a.socket);
  while (!a.door_gone) {
    WaitForEvent(std::chrono::seconds(1));
    if (PendingSignal()) break;
    // Cleared before each read: cells of a half-received frame are already in a.screen, but they
    // are not drawn until the door's frame-done message arrives.
    a.screen.frame_done = false;
    const bool open = ReadDoor(a);
    if (a.screen.frame_done) {
      ShowFrame(a);
      ShowNote(a);
    }
    if (!open || a.screen.ended) a.door_gone = true;
    if (!a.door_gone && SendKeys(a) == Outcome::kDetach) {
      // The console closes before the line is printed, so that the line lands on the ordinary
      // terminal.
      CloseConsole();
      std::printf("Detached from %s; the door goes on.\n", a.label.c_str());
      return 0;
    }
  }
  // A socket closed at its other end stays readable, so watching it further could cut short the
  // waits in WaitForAnyKey.
  UnwatchDescriptor(a.socket);
  if (PendingSignal()) {
    CloseConsole();
    return 0;
  }
  const std::string end = a.screen.ended ? "The door on " + a.label + " has ended."
                                         : "The door on " + a.label + " is gone.";
  a.note = end + " Its last screen stays until you press a key.";
  ShowNote(a);
  WaitForAnyKey();
  CloseConsole();
  std::printf("%s\n", end.c_str());
  return 0;
}

}  // namespace

int AttachMonitor(const RunningDoor& door, const std::string& label) {
  Attachment a;
  a.label = label;
  std::string refusal;
  a.socket = ConnectMonitorSocket(door.socket, door.owner, refusal);
  if (a.socket < 0) {
    // An empty refusal means that errno, still untouched here, holds the reason.
    if (!refusal.empty()) {
      std::fprintf(stderr, "%s\n", refusal.c_str());
    } else {
      std::fprintf(stderr, "The door on %s does not answer: %s\n", a.label.c_str(),
                   std::strerror(errno));
    }
    return 1;
  }
  const char ask = static_cast<char>(kAskAttach);
  if (!SendAll(a.socket, std::string_view(&ask, 1)) || !WaitForWelcome(a)) {
    if (!a.screen.refusal.empty()) {
      std::fprintf(stderr, "The door on %s refused the monitor: %s\n", a.label.c_str(),
                   Cp437GlyphsToUtf8(a.screen.refusal).c_str());
    } else {
      std::fprintf(stderr, "The door on %s did not let the monitor attach.\n", a.label.c_str());
    }
    close(a.socket);
    return 1;
  }
  machine::PowerOn({.monochrome = a.screen.monochrome});
  HostSettings settings;
  settings.console = "tty";
  settings.monochrome = a.screen.monochrome;
  settings.bell = false;
  OpenConsole(settings);
  if (ConsoleHeadless()) {
    std::fprintf(stderr, "The monitor needs a terminal.\n");
    close(a.socket);
    return 1;
  }
  const int code = RunAttached(a);
  close(a.socket);
  return code;
}

}  // namespace host
