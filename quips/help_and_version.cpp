/*
 * Answers the informational requests a command line can open with, by returning the text and
 * leaving the printing to the caller. The help is one constant literal, while the version text is
 * put together on each call from the program's, the kit's and the build's strings. No state is
 * kept and no setting or file is read. The help's keywords and settings are plain text that
 * nothing here ties to the code acting on them, so a change there must be repeated by hand. Its
 * opening description and closing paragraphs also stand in kQuipsDoor and need the same edits.
 */
#include "quips/help_and_version.h"

#include "kit/state/status_settings.h"
#include "quips/build_info.h"
#include "quips/quips_door.h"

namespace quips {

namespace {

// The README's sysop part in short: a sysop at a shell prompt sees every word the door takes.
constexpr char kHelp[] =
    "Usage: quips DOORCONF.CFG [keywords] [settings]\n"
    "       quips --help | -h | --version\n"
    "\n"
    "A door for a bulletin-board system: the board starts it for one caller, it\n"
    "lists the quips earlier callers left and lets the caller add one.\n"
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
    "  TQ_MONITOR             the folder where doors listen for quips-monitor\n"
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
    "  raw (TQ_DOOR32 only)   the board's socket carries no telnet\n"
    "\n"
    "The door's files qv-quips.qps, qv-quips.log and qv-quips.dat are in the\n"
    "current folder. The exit code is always 0.\n"
    "\n"
    "More in quips(1) and in the README (README.md in the source, or\n"
    "/usr/share/doc/quips/README.md where the package is installed).\n";

}  // namespace

// Compares the whole argument, case included: "-h" matches, but "-H", "--help=x" and an empty
// argument do not. The view is only read during the call, and the result owns its text, so the
// argument need not outlive it.
std::optional<std::string> HelpOrVersion(std::string_view first_argument) {
  if (first_argument == "--help" || first_argument == "-h") return kHelp;
  if (first_argument == "--version") {
    // The first operand is made a std::string so that every + after it appends to a string; two
    // character arrays or pointers cannot be added. The result has three lines, each ended by a
    // newline; with a kBuild of "unknown" the last one reads "Build unknown".
    return std::string(kProgramName) + " " + kProgramVersion + "\n" + "Door kit " + kit::kKitName +
           "\n" + "Build " + kBuild + "\n";
  }
  // An empty optional, unlike an empty string, tells the caller that there is nothing to print and
  // the argument is still to be handled.
  return std::nullopt;
}

}  // namespace quips
