#include "platform/host/console/console_handover.h"

#include <cstdio>

#include "platform/host/console/console_state.h"

namespace host {

namespace {

bool lent = false;

}  // namespace

bool SuspendConsole(ConsoleTerminal& terminal) {
  ConsoleState& c = Console();
  if (!c.curses_active || !OnConsoleThread()) return false;
  // What the door showed last is on the terminal before it goes, so nothing is drawn later
  // over the other program's output.
  RenderPendingConsole(false);
  def_prog_mode();
  endwin();
  std::fflush(c.output);
  terminal = {c.input_descriptor, c.output_descriptor};
  lent = true;
  return true;
}

void ResumeConsole() {
  if (!lent) return;
  lent = false;
  // The first refresh after endwin puts the console's modes back; clearok makes it repaint
  // every cell rather than trust what the terminal showed before.
  clearok(curscr, TRUE);
  InvalidateConsole();
  RenderConsole();
}

}  // namespace host
