/*
 * Builds the texts a door and its monitor print about themselves, and checks the name those texts
 * are built on. HelpOrVersion chooses between Help and Version, which set the door's own words
 * from DoorIdentity among the kit's fixed ones. MonitorName is shared by the help and
 * MonitorUsage, so both call the monitor by the same name. Everything is returned as a string and
 * nothing is printed or kept here; the caller picks the stream. RunDoor and RunMonitor call
 * DoorNameProblem before they ask for a text.
 */
#include "kit/entry/door_texts.h"

#include "kit/state/status_settings.h"

namespace kit {

namespace {

// The part of the help every door on the kit shares, up to and after the monitor's name: the
// README's sysop part in short, so that a sysop at a shell prompt sees every word the door takes.
constexpr char kKitHelpBeforeMonitor[] =
    "DOORCONF.CFG has four lines: the drop file's path, the board's name, the\n"
    "sysop's first and last name; lines after them may hold settings, NAME=value.\n"
    "\n"
    "Keywords (any case, any order):\n"
    "  LOCAL                  no board: asks the caller's name and for ANSI or not\n"
    "  SYSOP                  no board: the sysop is the caller, with ANSI graphics\n"
    "  PCB121, PCB122         the drop file is a PCBOARD.SYS of the older layout\n"
    "  DOORSYS, RBBS, WILDCAT the drop file is DOOR.SYS, DORINFOn.DEF, CALLINFO.BBS\n"
    "  DOOR32                 the drop file is DOOR32.SYS\n"
    "  IRQ=n, ADDR=&Hhhh      the serial port's interrupt line and address (both)\n"
    "  PS2                    the PS/2 table of serial port addresses\n"
    "  LOCKED:n               open the port at rate n whatever the drop file says\n"
    "  NETWORK                several nodes share the door's files\n"
    "Without a type keyword the drop file's name decides.\n"
    "\n"
    "Settings, NAME=value, in the environment or DOORCONF.CFG's later lines:\n"
    "  TQ_COM1 ... TQ_COM4    the line behind COM1 ... COM4 (below); none: no UART\n"
    "  TQ_CONSOLE             the sysop's console: tty, none or a terminal's path\n"
    "  TQ_DRIVE_C ...         the host folder a drive letter stands for\n"
    "  TQ_MONO                1: a monochrome adapter\n"
    "  TQ_BELL                tty (the terminal's bell) or off\n"
    "  TQ_SHARE               1: DOS file sharing answers as installed\n"
    "  TQ_MONITOR             the folder where doors listen for ";

// Begins with the line break that ends the TQ_MONITOR line, which the first part leaves open for
// the monitor's name: a door named "quips" gets "the folder where doors listen for quips-monitor".
constexpr char kKitHelpAfterMonitor[] =
    "\n"
    "  TQ_DROPFILE            the drop file's path, in place of DOORCONF.CFG's\n"
    "  TQ_DOOR32              options of the line a DOOR32.SYS hands over\n"
    "  TQ_TRACE               ports, or ports:FILE: every port access into a file\n"
    "An argument NAME=value gives only the drop file and what opens nothing by\n"
    "name: not TQ_TRACE, TQ_MONITOR, TQ_DRIVE_*, a TQ_CONSOLE device, a device or\n"
    "listen: line; a tcp: line to loopback only. A setting given twice, a second\n"
    "value in another place or an unknown TQ_ name stops the door.\n"
    "\n"
    "Lines (TQ_COMn=LINE[,OPTION...]):\n"
    "  stdio                  the door's standard input and output\n"
    "  fd:N                   a connected socket, or a terminal, at descriptor N\n"
    "  fd:N,telnet            the same, speaking telnet\n"
    "  /dev/ttyS1             a serial port with a modem (any device path)\n"
    "  tcp:HOST:PORT          a connection the door makes to the board\n"
    "  unix:PATH              the same to a Unix socket the door's user serves\n"
    "  listen:HOST:PORT       one caller who connects; ESC or Ctrl-C ends the wait\n"
    "Options:\n"
    "  ,telnet                the caller speaks telnet (socket lines only)\n"
    "  ,paced                 output leaves at the rate the door programmed\n"
    "  ,utf8                  the caller's terminal speaks UTF-8\n"
    "  ,utf8in                output in code page 437, UTF-8 keys read as letters\n"
    "  raw (TQ_DOOR32 only)   the board's socket carries no telnet\n";

std::string MonitorName(const DoorIdentity& door) { return std::string(door.name) + "-monitor"; }

// The second usage line is indented by seven blanks, the width of "Usage: ", so the two forms
// stand under each other.
std::string Help(const DoorIdentity& door) {
  const std::string name(door.name);
  std::string help = "Usage: " + name + " DOORCONF.CFG [keywords] [settings]\n" + "       " + name +
                     " --help | -h | --version\n" + "\n";
  // Added as it stands, so it must end with its own line break; otherwise the kit's first line
  // would run on from the door's last one.
  help += door.about;
  // MonitorName's std::string in the middle is what makes these additions work, as two character
  // arrays cannot be added to each other.
  help += kKitHelpBeforeMonitor + MonitorName(door) + kKitHelpAfterMonitor;
  // The separating blank line comes only with a closing text, so a door without one ends its help
  // at the kit's last option.
  if (!door.closing.empty()) help += "\n" + std::string(door.closing);
  return help;
}

// Two lines, or three with a build: title "Quips" and version "1.00" give "Quips 1.00", then the
// kit's line.
std::string Version(const DoorIdentity& door) {
  std::string version = std::string(door.title) + " " + std::string(door.version) + "\n" +
                        "Door kit " + kKitName + "\n";
  if (!door.build.empty()) version += "Build " + std::string(door.build) + "\n";
  return version;
}

}  // namespace

// The match is exact and minds case, so "--HELP" or "--help=x" gives nullopt and RunDoor goes on
// to take it as part of the command line.
std::optional<std::string> HelpOrVersion(const DoorIdentity& door, std::string_view argument) {
  if (argument == "--help" || argument == "-h") return Help(door);
  if (argument == "--version") return Version(door);
  return std::nullopt;
}

std::string MonitorUsage(const DoorIdentity& door) {
  const std::string monitor = MonitorName(door);
  // The brackets round the choice are needed: + binds tighter than ?:, so without them the whole
  // text so far would become the condition. With monitor_manual set, the line ends "shows this;
  // more in quips-monitor(1)".
  return "Usage: " + monitor + "               lists the running doors\n" + "       " + monitor +
         " NODE          attaches to the door on that node\n" + "       " + monitor +
         " NODE.PROCESS  attaches to that one of two doors on a node\n" + "       " + monitor +
         " --help        shows this" + (door.monitor_manual ? "; more in " + monitor + "(1)" : "") +
         "\n" + "A door waiting for its caller is node 0 until the caller comes. The doors\n" +
         "are in TQ_MONITOR, else in $XDG_RUNTIME_DIR/" + monitor + " and\n" + "/tmp/" + monitor +
         "-UID; a folder or socket of another user is refused.\n" +
         "Exit code: 0 listed or attached, 1 not attached, 2 a wrong argument.\n";
}

// An empty result means the name fits, so callers test for a non-empty one and print it.
std::string DoorNameProblem(std::string_view name) {
  // Plain ASCII ranges keep the answer independent of the locale. A "/" or "." fails, so the name
  // stays a single path component in the files and folders made after it.
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  };
  // The empty test must come first, since front() on an empty view is undefined. "-" is refused
  // only at the start: "quips-2" fits, "-quips" does not.
  bool fits = !name.empty() && name.front() != '-';
  // Once false, fits stays false, so one bad character anywhere refuses the name.
  for (const char c : name) fits = fits && allowed(c);
  if (fits) return "";
  return "Not a door name: \"" + std::string(name) +
         "\" (letters, digits, - and _, not beginning with -)";
}

}  // namespace kit
