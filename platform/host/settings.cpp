/*
 * Sorts the program's arguments into TQ_ settings and the rest, then fills the host's settings
 * from them and from the environment. TakeSettingArguments runs first and ReadHostSettings looks
 * names up in its result. Each of the two reports bad input in an error string of its own; the
 * second does not carry over the first's, so a caller has to look at both.
 */
#include "platform/host/settings.h"

#include <cstdlib>
#include <string_view>

namespace host {

namespace {

std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Expects the name in upper case. The exact lengths turn away TQ_COM12 or TQ_DRIVE_CD and are
// tested before the last character is indexed.
bool KnownSetting(std::string_view name) {
  for (const std::string_view known : {"TQ_CONSOLE", "TQ_MONO", "TQ_BELL", "TQ_SHARE", "TQ_MONITOR",
                                       "TQ_DOOR32", "TQ_DROPFILE", "TQ_TRACE"})
    if (name == known) return true;
  if (name.size() == 7 && name.starts_with("TQ_COM") && name[6] >= '1' && name[6] <= '4')
    return true;
  return name.size() == 10 && name.starts_with("TQ_DRIVE_") && name[9] >= 'A' && name[9] <= 'Z';
}

// TQ_TRACE: "ports" traces the port accesses into the working folder, "ports:FILE" into FILE.
void ReadTrace(const std::string& trace, HostSettings& s) {
  constexpr std::string_view kIntoFile = "ports:";
  if (trace == "ports") {
    s.port_trace = "quips-ports.trace";
  } else if (trace.starts_with(kIntoFile) && trace.size() > kIntoFile.size()) {
    // A bare "ports:" names no file and falls through to the error below.
    s.port_trace = trace.substr(kIntoFile.size());
  } else if (!trace.empty()) {
    s.error = "Not a trace of this door: TQ_TRACE=" + trace + " (ports, or ports:FILE)";
  }
}

}  // namespace

SettingArguments TakeSettingArguments(const std::vector<std::string>& arguments) {
  SettingArguments taken;
  for (const std::string& argument : arguments) {
    const std::size_t equals = argument.find('=');
    // Without an "=" the whole argument is taken here, and the next test passes it on unchanged.
    const std::string name = UpperName(std::string_view(argument).substr(0, equals));
    if (equals == std::string::npos || !name.starts_with("TQ_")) {
      taken.rest.push_back(argument);
    } else if (KnownSetting(name)) {
      // Split at the first "=" only: TQ_COM1=a=b gives the value a=b.
      taken.settings.emplace_back(name, argument.substr(equals + 1));
    } else if (taken.error.empty()) {
      taken.error = "Not a setting of this door: " + name + " (on the command line)";
    }
  }
  return taken;
}

HostSettings ReadHostSettings(const SettingArguments& given) {
  const auto value = [&](const std::string& name) -> std::string {
    // The last one given counts, as when a variable is set twice.
    for (auto it = given.settings.rbegin(); it != given.settings.rend(); ++it)
      if (it->first == name) return it->second;
    // Reached only when no argument names the setting: an empty one, as in TQ_TRACE=, still hides
    // the environment's value.
    const char* env = std::getenv(name.c_str());
    return env ? env : "";
  };
  HostSettings s;
  for (int i = 0; i < 4; ++i) s.com_lines[i] = value("TQ_COM" + std::to_string(i + 1));
  s.console = value("TQ_CONSOLE");
  for (int i = 0; i < 26; ++i) s.drive_roots[i] = value(std::string("TQ_DRIVE_") + char('A' + i));
  s.monochrome = value("TQ_MONO") == "1";
  s.bell = value("TQ_BELL") != "off";
  s.share = value("TQ_SHARE") == "1";
  s.door32 = value("TQ_DOOR32");
  s.drop_file = value("TQ_DROPFILE");
  s.monitor_folder = value("TQ_MONITOR");
  ReadTrace(value("TQ_TRACE"), s);
  return s;
}

}  // namespace host
