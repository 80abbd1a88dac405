#include "platform/host/console/console_line_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string>

#include "platform/host/base/line_setting.h"

namespace host {

namespace {

// What a file is, whatever name or descriptor reached it.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool character = false;
  dev_t special = 0;  // a character device's number
};

// The device number of the process's controlling terminal (0: none), from the seventh field
// of /proc/self/stat. The command name in the second field may hold anything but its closing
// parenthesis is the last one. Read with plain calls: the stream classes would bring the
// whole locale machinery into the door's image for this one file.
dev_t ControllingTerminal() {
  const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string stat;
  char chunk[512];
  for (int reads = 0; reads < 64; ++reads) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    stat.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  const auto paren = stat.rfind(')');
  if (paren == std::string::npos) return 0;
  // After the name: state, parent, group, session, then the terminal.
  const char* at = stat.data() + paren + 1;
  const char* const end = stat.data() + stat.size();
  auto skip_field = [&] {
    while (at < end && *at == ' ') ++at;
    while (at < end && *at != ' ') ++at;
  };
  for (int field = 0; field < 4; ++field) skip_field();
  while (at < end && *at == ' ') ++at;
  unsigned long terminal = 0;
  if (std::from_chars(at, end, terminal).ec != std::errc{}) return 0;
  return static_cast<dev_t>(terminal);
}

Identity Of(const struct stat& st) {
  Identity id{st.st_dev, st.st_ino, S_ISCHR(st.st_mode), S_ISCHR(st.st_mode) ? st.st_rdev : 0};
  // /dev/tty stands for the controlling terminal, whichever that is.
  if (id.character && id.special == makedev(5, 0)) id.special = ControllingTerminal();
  return id;
}

std::optional<Identity> OfDescriptor(int descriptor) {
  struct stat st {};
  if (fstat(descriptor, &st) != 0) return std::nullopt;
  return Of(st);
}

std::optional<Identity> OfPath(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return Of(st);
}

bool Same(const std::optional<Identity>& a, const std::optional<Identity>& b) {
  if (!a || !b) return false;
  if (a->character && b->character) return a->special != 0 && a->special == b->special;
  return a->device == b->device && a->inode == b->inode;
}

}  // namespace

bool SameDevice(int a, int b) { return Same(OfDescriptor(a), OfDescriptor(b)); }

bool TerminalCarriesCaller(int descriptor, const HostSettings& settings) {
  const std::optional<Identity> terminal = OfDescriptor(descriptor);
  for (const std::string& value : settings.com_lines) {
    LineSetting line;
    std::string error;
    if (value.empty() || !ParseLineSetting(value, line, error)) continue;
    switch (line.kind) {
      case LineKind::kStdio:
        if (Same(terminal, OfDescriptor(STDIN_FILENO)) ||
            Same(terminal, OfDescriptor(STDOUT_FILENO)))
          return true;
        break;
      case LineKind::kDescriptor:
        if (Same(terminal, OfDescriptor(line.descriptor))) return true;
        break;
      case LineKind::kDevice:
        if (Same(terminal, OfPath(line.path))) return true;
        break;
      case LineKind::kConnect:
      case LineKind::kListen:
      case LineKind::kUnix:
        break;
    }
  }
  return false;
}

}  // namespace host
