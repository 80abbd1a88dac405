/*
 * Gives the sysop a terminal view of the PC's screen through the terminal library, or leaves the
 * console headless when no fit terminal is found. Opening picks the streams, rejects a terminal
 * that carries the caller, starts the library, arms the emergency restore and hooks into the
 * machine's screen and bell. Two flags in the shared ConsoleState drive the rest: terminal says
 * the streams are usable, curses_active that the library owns the screen. Closing clears only the
 * second, so messages still reach the terminal afterwards; ReleaseFiles clears the first, which
 * sends them to standard error.
 */
#include "platform/host/console/console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/base/cp437.h"
#include "platform/host/base/event_wait.h"
#include "platform/host/base/signals.h"
#include "platform/host/console/console_line_check.h"
#include "platform/host/console/console_state.h"
#include "platform/machine/machine.h"
#include "platform/machine/speaker.h"
#include "platform/machine/text_colours.h"

namespace host {

namespace {

// Long enough for the rest of a function key's sequence to arrive, short enough that a lone Escape
// key does not lag.
constexpr int kEscapeDelayMs = 25;

void WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(descriptor, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Any other failure, a full non-blocking descriptor included, drops the rest of the bytes
    // without a report.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The PC colour of a message as an ANSI foreground: bright colours as bold.
std::string Sgr(int colour) {
  std::string s = "\x1b[";
  s += (colour & 8) ? "1;3" : "0;3";
  // Colour 12 takes 1;3 for its bright bit; its low bits, 4, are PC red, which ANSI numbers 1:
  // ESC[1;31m.
  s += static_cast<char>('0' + machine::AnsiColourOf(colour & 7));
  s += 'm';
  return s;
}

// The terminal library writes UTF-8 only under a UTF-8 character type.
void UseUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The bytes that undo the modes the terminal library set, for an exit that cannot call it.
std::string ResetSequence() {
  std::string reset;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* value = tigetstr(name);
    // tigetstr returns null for a capability the terminal lacks and -1 for a name that is no
    // string capability.
    if (value && value != reinterpret_cast<char*>(-1)) reset += value;
  }
  if (reset.empty()) reset = "\x1b[0m\x1b[?25h\x1b[?1049l";
  return reset + "\r\n";
}

void ReleaseFiles() {
  ConsoleState& c = Console();
  if (c.own_files) {
    if (c.input) std::fclose(c.input);
    if (c.output) std::fclose(c.output);
  }
  c.input = c.output = nullptr;
  c.own_files = false;
  c.input_descriptor = c.output_descriptor = -1;
  c.terminal = false;
}

bool OpenDevice(const std::string& path) {
  ConsoleState& c = Console();
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    PlainMessage("The console ( " + path + " ) cannot be opened: " + std::strerror(errno),
                 machine::kLightRed);
    return false;
  }
  if (!isatty(fd)) {
    close(fd);
    PlainMessage("The console ( " + path + " ) is not a terminal.", machine::kLightRed);
    return false;
  }
  // Each stream gets a descriptor of its own, so closing one does not close the other's.
  const int second = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  c.input = fdopen(fd, "r");
  c.output = second >= 0 ? fdopen(second, "w") : nullptr;
  c.own_files = true;
  // ReleaseFiles closes the streams that were made; a descriptor whose fdopen failed has no stream
  // and must be closed here.
  if (!c.input || !c.output) {
    if (!c.input) close(fd);
    if (!c.output && second >= 0) close(second);
    ReleaseFiles();
    return false;
  }
  return true;
}

bool OpenTerminalFiles(const HostSettings& settings) {
  ConsoleState& c = Console();
  // An explicit tty reaches past redirected standard streams to the controlling terminal; the
  // default goes headless instead.
  if (settings.console == "tty" && !(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))) {
    if (!OpenDevice("/dev/tty")) return false;
  } else if (settings.console == "tty" || settings.console.empty()) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    c.input = stdin;
    c.output = stdout;
  } else if (!OpenDevice(settings.console)) {
    return false;
  }
  if (TerminalCarriesCaller(fileno(c.input), settings) ||
      TerminalCarriesCaller(fileno(c.output), settings)) {
    ReleaseFiles();
    // Only a console asked for is worth a word; by default a caller's terminal simply is none.
    if (!settings.console.empty())
      PlainMessage("The console cannot be the caller's line; it stays headless.",
                   machine::kLightRed);
    return false;
  }
  c.input_descriptor = fileno(c.input);
  c.output_descriptor = fileno(c.output);
  c.terminal = true;
  return true;
}

}  // namespace

ConsoleState& Console() {
  static ConsoleState state;
  return state;
}

bool OnConsoleThread() { return std::this_thread::get_id() == Console().owner; }

void OpenConsole(const HostSettings& settings) {
  InstallSignalHandlers();
  // A return from main that bypassed the end hooks still gives the terminal back.
  static const bool restore_at_exit = std::atexit(CloseConsole) == 0;
  (void)restore_at_exit;
  // Reopening ends the library's use of the old streams before they are closed, since endwin still
  // writes to them.
  CloseConsole();
  ReleaseFiles();
  ConsoleState& c = Console();
  c.held_messages.clear();
  c.monochrome = machine::Options().monochrome;
  c.bell = settings.bell;
  if (settings.console == "none" || !OpenTerminalFiles(settings)) return;

  UseUtf8Characters();
  // Read before the library changes the modes, because the emergency exit puts exactly these back.
  termios saved{};
  tcgetattr(c.output_descriptor, &saved);
  c.screen = newterm(nullptr, c.output, c.input);
  if (!c.screen) {
    ReleaseFiles();
    const char* term = std::getenv("TERM");
    PlainMessage(std::string("The console's terminal type ( ") + (term ? term : "") +
                     " ) is not known; the console stays headless.",
                 machine::kLightRed);
    return;
  }
  set_term(c.screen);
  raw();
  noecho();
  nonl();
  meta(stdscr, TRUE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  SetUpConsoleColours();
  // Armed only after newterm, because ResetSequence asks the terminal description that newterm
  // loaded.
  ArmTerminalRestore(c.output_descriptor, saved, ResetSequence());

  c.owner = std::this_thread::get_id();
  c.curses_active = true;
  c.render_pending = false;
  c.bell_pending = false;
  InvalidateConsole();
  WatchDescriptor(c.input_descriptor);
  machine::SetScreenHook(NoteScreenChange);
  if (c.bell) machine::SetBellSink(SoundConsoleBell);
  RenderConsole();
}

bool ConsoleHeadless() { return !Console().curses_active; }

void RefreshConsole() { RenderConsole(); }

void PlainMessage(std::string_view text, int colour) {
  const MessagePiece piece{text, colour};
  PlainLine(std::span(&piece, 1));
}

void PlainLine(std::span<const MessagePiece> pieces) {
  ConsoleState& c = Console();
  if (!c.terminal) {
    std::string line;
    for (const MessagePiece& piece : pieces) line += Cp437ToUtf8(piece.text);
    WriteAll(STDERR_FILENO, line + "\n");
    return;
  }
  std::string bytes;
  for (const MessagePiece& piece : pieces) bytes += Sgr(piece.colour) + Cp437ToUtf8(piece.text);
  bytes += "\x1b[0m\r\n";
  // Written now, the line would land in the library's screen and be lost with it; CloseConsole
  // prints it on the normal screen.
  if (c.curses_active) {
    c.held_messages.push_back(std::move(bytes));
  } else {
    WriteAll(c.output_descriptor, bytes);
  }
}

void CloseConsole() {
  ConsoleState& c = Console();
  if (!c.curses_active) return;
  // The last changes (the door's farewell, say) are still only in video memory.
  if (OnConsoleThread()) RenderConsole();
  // No screen change or bell may call into the library once its screen is gone.
  machine::SetScreenHook(nullptr);
  machine::SetBellSink(nullptr);
  UnwatchDescriptor(c.input_descriptor);
  endwin();
  // Disarmed after endwin, so a forced exit before that point still restores the terminal.
  DisarmTerminalRestore();
  delscreen(c.screen);
  c.screen = nullptr;
  c.curses_active = false;
  for (const std::string& message : c.held_messages) WriteAll(c.output_descriptor, message);
  c.held_messages.clear();
}

void GiveUpConsoleOn(int descriptor) {
  ConsoleState& c = Console();
  if (!c.terminal) return;
  // One matching side is enough, as input and output may be different devices.
  if (!SameDevice(c.input_descriptor, descriptor) && !SameDevice(c.output_descriptor, descriptor))
    return;
  CloseConsole();
  ReleaseFiles();
}

}  // namespace host
