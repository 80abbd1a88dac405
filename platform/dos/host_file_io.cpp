/*
 * Splits and joins host paths, moves whole buffers through descriptors, and handles the temporary
 * copies that stand beside a file while it is replaced. TemporaryPattern and IsTemporaryOf share
 * one mark, so the names one lays out are those the other recognises, and RemoveTemporariesOf
 * relies on that match before it deletes. Failures come back as false or an errno value, except in
 * the folder flush and the clean-up, which give up silently.
 */
#include "platform/dos/host_file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

namespace dos {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Cutting at position 0 would give an empty folder, which InFolder takes as none, turning
  // "/NAME" into a relative "NAME".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string InFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

bool ReadAll(int fd, std::string& bytes, std::size_t max_bytes) {
  char chunk[65536];
  while (bytes.size() < max_bytes) {
    // The limit counts what bytes already held: with 10 bytes in it and max_bytes 100, at most 90
    // are read.
    const std::size_t want = std::min(sizeof chunk, max_bytes - bytes.size());
    const ssize_t got = read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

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
  // With umask 027 this gives 0640.
  return 0644 & ~mask;
}

int CompleteNewFile(int fd, std::string_view bytes, mode_t mode) {
  const bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  // Saved before close, which may overwrite errno; a close error is reported only when the earlier
  // steps succeeded.
  const int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) return errno;
  return error;
}

bool TryLockWholeFile(int fd) {
  // The empty initializer also zeroes l_pid, which open-file-description locks require.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

namespace {

constexpr std::string_view kTemporaryMark = "XXXXXX";

}  // namespace

std::string TemporaryPattern(const std::string& target) {
  return InFolder(FolderOf(target), "." + NameOf(target) + "." + std::string(kTemporaryMark));
}

bool IsTemporaryOf(std::string_view entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  // For DOOR.SYS the prefix ".DOOR.SYS." has 10 characters, so only 16-character entries pass.
  if (entry.size() != prefix.size() + kTemporaryMark.size() ||
      entry.substr(0, prefix.size()) != prefix)
    return false;
  for (const char c : entry.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

void RemoveTemporariesOf(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string name = NameOf(target);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(dir)) {
    if (IsTemporaryOf(entry->d_name, name)) leftovers.push_back(InFolder(folder, entry->d_name));
  }
  closedir(dir);
  for (const std::string& path : leftovers) {
    struct stat st {};
    // lstat judges a symbolic link itself, so a link to a regular file is left alone.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
      unlink(path.c_str());
  }
}

}  // namespace dos
