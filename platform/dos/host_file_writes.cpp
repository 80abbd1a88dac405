#include "platform/dos/host_file_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

mode_t NewFileMode() {
  // The process umask can only be read by setting it; nothing else here creates files meanwhile.
  const mode_t mask = umask(022);
  umask(mask);
  return 0644 & ~mask;
}

}  // namespace dos
