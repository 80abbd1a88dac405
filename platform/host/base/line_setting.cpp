#include "platform/host/base/line_setting.h"

#include <sys/un.h>

#include <charconv>
#include <vector>

namespace host {

namespace {

// What a Unix socket's address holds, its closing zero byte left out.
constexpr std::size_t kLongestSocketPath = sizeof(sockaddr_un::sun_path) - 1;

constexpr unsigned kHighestPort = 65535;

// The forms given, separated by commas, the last after "or".
std::string Listed(const std::vector<std::string_view>& forms) {
  std::string text;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (i > 0) text += i + 1 == forms.size() ? " or " : ", ";
    text += forms[i];
  }
  return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// HOST:PORT, the port after the last colon; an IPv6 host goes in brackets: [::1]:23.
bool ParseAddress(std::string_view text, LineSetting& setting, std::string& error) {
  std::string_view host;
  std::string_view port;
  if (StartsWith(text, "[")) {
    const auto close = text.find(']');
    if (close == std::string_view::npos || text.substr(close + 1, 1) != ":") {
      error = "expected [HOST]:PORT";
      return false;
    }
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) {
      error = "expected HOST:PORT";
      return false;
    }
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host.empty()) {
    error = "the host is missing (HOST:PORT)";
    return false;
  }
  if (port.empty()) {
    error = "the port is missing (HOST:PORT)";
    return false;
  }
  // A number is a port as it stands: the resolver would quietly wrap one past 65535. Other
  // text is a service name for the resolver.
  if (port.find_first_not_of("0123456789") == std::string_view::npos) {
    unsigned number = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (ec != std::errc{} || number > kHighestPort) {
      error = "the port " + std::string(port) + " is out of range (0-65535)";
      return false;
    }
  }
  setting.host = host;
  setting.port = port;
  return true;
}

bool ParseLine(std::string_view text, LineSetting& setting, std::string& error) {
  if (text == "stdio") {
    setting.kind = LineKind::kStdio;
    return true;
  }
  if (StartsWith(text, "fd:")) {
    const std::string_view digits = text.substr(3);
    int n = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || n < 0) {
      error = "fd: needs a descriptor number (fd:N)";
      return false;
    }
    setting.kind = LineKind::kDescriptor;
    setting.descriptor = n;
    return true;
  }
  if (StartsWith(text, "tcp:")) {
    setting.kind = LineKind::kConnect;
    return ParseAddress(text.substr(4), setting, error);
  }
  if (StartsWith(text, "listen:")) {
    setting.kind = LineKind::kListen;
    return ParseAddress(text.substr(7), setting, error);
  }
  if (StartsWith(text, "unix:")) {
    setting.kind = LineKind::kUnix;
    setting.path = text.substr(5);
    if (setting.path.empty()) {
      error = "unix: needs the socket's path (unix:PATH)";
      return false;
    }
    if (setting.path.size() > kLongestSocketPath) {
      error = "the path is longer than the " + std::to_string(kLongestSocketPath) +
              " bytes a Unix socket's name may have";
      return false;
    }
    return true;
  }
  if (StartsWith(text, "/")) {
    setting.kind = LineKind::kDevice;
    setting.path = text;
    return true;
  }
  error = "not " + LineKindList("a device path");
  return false;
}

}  // namespace

bool ParseLineSetting(std::string_view value, LineSetting& setting, std::string& error) {
  setting = {};
  const auto comma = value.find(',');
  if (!ParseLine(value.substr(0, comma), setting, error)) return false;
  std::string_view options = comma == std::string_view::npos ? "" : value.substr(comma + 1);
  while (comma != std::string_view::npos) {
    const auto next = options.find(',');
    const std::string_view option = options.substr(0, next);
    if (option == "telnet") {
      setting.telnet = true;
    } else if (option == "paced") {
      setting.paced = true;
    } else if (option == "utf8") {
      setting.utf8 = true;
    } else if (option == "utf8in") {
      setting.utf8_input = true;
    } else {
      error = "unknown option \"" + std::string(option) + "\" (telnet, paced, utf8 or utf8in)";
      return false;
    }
    if (next == std::string_view::npos) break;
    options.remove_prefix(next + 1);
  }
  if (setting.telnet && !IsSocketLine(setting.kind)) {
    error = "telnet needs a socket line (" + SocketLineKindList() + ")";
    return false;
  }
  if (setting.utf8 && setting.utf8_input) {
    error = "utf8 and utf8in exclude each other (utf8in: the board converts the output itself)";
    return false;
  }
  return true;
}

std::string LineKindList(std::string_view device) {
  std::vector<std::string_view> forms;
  for (const LineKindName& name : kLineKinds)
    forms.push_back(name.kind == LineKind::kDevice ? device : name.form);
  return Listed(forms);
}

std::string SocketLineKindList() {
  std::vector<std::string_view> forms;
  for (const LineKindName& name : kLineKinds)
    if (name.socket) forms.push_back(name.form);
  return Listed(forms);
}

bool IsSocketLine(LineKind kind) {
  for (const LineKindName& name : kLineKinds)
    if (name.kind == kind) return name.socket;
  return false;
}

std::string SettingText(int com, std::string_view value) {
  return "TQ_COM" + std::to_string(com) + "=" + std::string(value);
}

}  // namespace host
