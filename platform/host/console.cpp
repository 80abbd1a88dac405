/*
 * Provides a console without a terminal: it is always headless, reads no keys, draws nothing, and
 * prints messages uncoloured to standard error.
 */
#include "platform/host/console.h"

#include <cstdio>
#include <string>

namespace host {

namespace {

bool headless = true;

}  // namespace

void OpenConsole(const HostSettings&) { headless = true; }

bool ConsoleHeadless() { return headless; }

void RefreshConsole() {}

void PollConsoleKeys() {}

void PlainMessage(std::string_view text, int) {
  std::string line(text);
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

void CloseConsole() {}

}  // namespace host
