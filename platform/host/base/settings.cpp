#include "platform/host/base/settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdlib>

#include "platform/host/base/door_name.h"
#include "platform/host/base/line_setting.h"

namespace host {

namespace {

constexpr std::string_view kNotFromAnArgument =
    " belongs in the environment or the configuration file, not an argument";

std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// A name as the sysop's terminal may show it: an argument's text is anyone's, control
// characters included.
std::string Shown(std::string_view name) {
  std::string shown(name);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

bool KnownSetting(std::string_view name) {
  for (const std::string_view known : {"TQ_CONSOLE", "TQ_MONO", "TQ_BELL", "TQ_SHARE", "TQ_MONITOR",
                                       "TQ_DOOR32", "TQ_DROPFILE", "TQ_TRACE"})
    if (name == known) return true;
  if (name.size() == 7 && name.starts_with("TQ_COM") && name[6] >= '1' && name[6] <= '4')
    return true;
  return name.size() == 10 && name.starts_with("TQ_DRIVE_") && name[9] >= 'A' && name[9] <= 'Z';
}

bool LoopbackAddress(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// TQ_TRACE: "ports" traces the port accesses into NAME-ports.trace in the working folder, NAME
// the door's, "ports:FILE" into FILE.
void ReadTrace(const std::string& trace, HostSettings& s) {
  constexpr std::string_view kIntoFile = "ports:";
  if (trace == "ports") {
    s.port_trace = DoorName() + "-ports.trace";
  } else if (trace.starts_with(kIntoFile) && trace.size() > kIntoFile.size()) {
    s.port_trace = trace.substr(kIntoFile.size());
  } else if (!trace.empty() && s.error.empty()) {
    s.error = "Not a trace of this door: TQ_TRACE=" + trace + " (ports, or ports:FILE)";
  }
}

}  // namespace

std::string SysopsOnly(const std::string& name, const std::string& value) {
  if (name == "TQ_TRACE" || name == "TQ_MONITOR" || name.starts_with("TQ_DRIVE_")) return name;
  if (name == "TQ_CONSOLE")
    return value.empty() || value == "tty" || value == "none" ? "" : name + " naming a device";
  if (!name.starts_with("TQ_COM")) return "";
  LineSetting line;
  std::string unusable;
  // A line that cannot be read opens nothing: opening the port says what is wrong with it.
  if (!ParseLineSetting(value, line, unusable)) return "";
  // Every kind is named, so that a new kind of line is decided here too.
  switch (line.kind) {
    case LineKind::kDevice:
      return name + " naming a device";
    case LineKind::kListen:
      return name + " with a listen: line";
    case LineKind::kConnect:
      return LoopbackAddress(line.host) ? ""
                                        : name + " with a tcp: line to another host than loopback";
    case LineKind::kStdio:
    case LineKind::kDescriptor:
    // A board hands its Unix socket's path as an argument; the line takes only a socket the
    // door's own user serves.
    case LineKind::kUnix:
      return "";
  }
  return "";
}

SettingArguments TakeSettingArguments(const std::vector<std::string>& arguments) {
  SettingArguments taken;
  std::vector<std::string> seen;
  const auto refuse = [&](const std::string& why) {
    if (taken.error.empty()) taken.error = why;
  };
  for (const std::string& argument : arguments) {
    const std::size_t equals = argument.find('=');
    const std::string name = UpperName(std::string_view(argument).substr(0, equals));
    if (equals == std::string::npos || !name.starts_with("TQ_")) {
      taken.rest.push_back(argument);
      continue;
    }
    const std::string value = argument.substr(equals + 1);
    if (!KnownSetting(name)) {
      refuse("Not a setting of this door: " + Shown(name) + " (on the command line)");
    } else if (std::ranges::find(seen, name) != seen.end()) {
      refuse(name + " is given twice on the command line");
    } else if (const std::string sysops = SysopsOnly(name, value); !sysops.empty()) {
      refuse(sysops + std::string(kNotFromAnArgument));
    } else {
      taken.settings.emplace_back(name, value);
    }
    if (KnownSetting(name)) seen.push_back(name);
  }
  return taken;
}

ConfiguredSettings ReadConfiguredSettings(const std::vector<std::string>& lines_after_fourth,
                                          std::string_view file) {
  ConfiguredSettings configured;
  std::vector<std::size_t> line_of;  // each taken setting's line number
  for (std::size_t i = 0; i < lines_after_fourth.size() && configured.error.empty(); ++i) {
    std::string_view text = lines_after_fourth[i];
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    if (UpperName(text.substr(0, 3)) != "TQ_") continue;
    const std::size_t number = i + 5;
    const std::size_t equals = text.find('=');
    const std::string name = UpperName(text.substr(0, equals));
    const auto earlier = std::ranges::find(configured.settings, name, &Setting::first);
    if (equals == std::string_view::npos || !KnownSetting(name)) {
      configured.error = "Not a setting of this door: " + Shown(name) + " (" + std::string(file) +
                         ", line " + std::to_string(number) + ")";
    } else if (earlier != configured.settings.end()) {
      configured.error =
          name + " is given twice in " + std::string(file) + ", lines " +
          std::to_string(line_of[static_cast<std::size_t>(earlier - configured.settings.begin())]) +
          " and " + std::to_string(number);
    } else {
      configured.settings.emplace_back(name, text.substr(equals + 1));
      line_of.push_back(number);
    }
  }
  return configured;
}

HostSettings ReadHostSettings(const SettingArguments& given, const ConfiguredSettings& configured) {
  HostSettings s;
  s.error = given.error.empty() ? configured.error : given.error;
  const auto value = [&](const std::string& name) {
    const char* env = std::getenv(name.c_str());
    std::string found = env ? env : "";
    std::string_view from = "in the environment";
    const auto also_in = [&](const std::vector<Setting>& place, std::string_view where) {
      for (const auto& [n, v] : place) {
        if (n != name || v.empty()) continue;
        if (found.empty()) {
          found = v;
          from = where;
        } else if (v != found && s.error.empty()) {
          s.error = name + " is given one value " + std::string(from) + " and another " +
                    std::string(where);
        }
      }
    };
    also_in(configured.settings, "in the configuration file");
    also_in(given.settings, "on the command line");
    return found;
  };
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
