#include "platform/host/settings.h"

#include <cstdlib>

namespace host {

namespace {

std::string Env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

}  // namespace

HostSettings ReadHostSettings() {
  HostSettings s;
  for (int i = 0; i < 4; ++i) s.com_lines[i] = Env("TQ_COM" + std::to_string(i + 1));
  s.console = Env("TQ_CONSOLE");
  for (int i = 0; i < 26; ++i) s.drive_roots[i] = Env(std::string("TQ_DRIVE_") + char('A' + i));
  s.monochrome = Env("TQ_MONO") == "1";
  s.bell = Env("TQ_BELL") != "off";
  s.share = Env("TQ_SHARE") == "1";
  s.monitor_folder = Env("TQ_MONITOR");
  return s;
}

}  // namespace host
