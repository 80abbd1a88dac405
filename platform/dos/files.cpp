#include "platform/dos/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/dos/hang_up.h"
#include "platform/dos/host_file_io.h"
#include "platform/dos/services.h"
#include "platform/dos/trusted_links.h"

namespace dos {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// The entry of directory that answers to name: the exact spelling when it exists, else the
// first (in byte order) that differs only in case; empty when none does.
std::string FindEntry(const std::string& directory, const std::string& name) {
  struct stat st {};
  if (lstat(InFolder(directory, name).c_str(), &st) == 0) return name;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (SameIgnoringCase(candidate, name) && (best.empty() || candidate < best))
      best = std::string(candidate);
  }
  closedir(dir);
  return best;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing file answers 2 when its directory exists, 3 when the directory is missing too.
DosError MissingError(const std::string& path) {
  return IsDirectory(FolderOf(path)) ? DosError::kFileNotFound : DosError::kPathNotFound;
}

}  // namespace

DosError HostFileError(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return MissingError(path);
    case ENOTDIR:
      return DosError::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ELOOP:  // a name opened without following links turned out to be one
      return DosError::kAccessDenied;
    default:
      return DosError::kIo;
  }
}

namespace {

bool WriteAllAt(int fd, std::string_view bytes) {
  off_t at = 0;
  while (!bytes.empty()) {
    const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), at);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    at += written;
  }
  return true;
}

// The new content over the old, in the file itself. The room it needs is taken before a byte
// of the old content changes, and a write that fails on the way puts the old content back, so
// a failure leaves the file as it was.
DosError RewriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return HostFileError(errno, path);
  struct stat st {};
  std::string old;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return DosError::kAccessDenied;
  }
  if (!ReadAll(fd, old, static_cast<std::size_t>(st.st_size))) {
    close(fd);
    return DosError::kIo;
  }
  const auto old_size = static_cast<off_t>(old.size());
  const auto new_size = static_cast<off_t>(bytes.size());
  int error = new_size > old_size ? posix_fallocate(fd, 0, new_size) : 0;
  if (error == 0) {
    const bool ok = WriteAllAt(fd, bytes) && ftruncate(fd, new_size) == 0 && fsync(fd) == 0;
    error = ok ? 0 : errno;
  }
  if (error != 0) {
    WriteAllAt(fd, old);
    if (ftruncate(fd, old_size) == 0) fsync(fd);
  }
  close(fd);
  return error == 0 ? DosError::kNone : HostFileError(error, path);
}

// A new file beside the old one (old: its status, null when there is none), renamed over it
// once it is complete: a crash leaves one or the other. It takes the old file's permissions and
// owner; an owner this process cannot give away, or a folder it cannot add to, leaves the
// rewrite in place.
DosError ReplaceByRename(const std::string& path, std::string_view bytes, const struct stat* old) {
  const std::string directory = FolderOf(path);
  const std::string base = NameOf(path);
  std::string temporary = TemporaryPattern(path);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  // A folder this process may not add to can still hold a file it may write.
  if (fd < 0 && errno == EACCES && old) return RewriteInPlace(path, bytes);
  if (fd < 0) return HostFileError(errno, InFolder(directory, base));
  if (old) {
    struct stat made {};
    const bool same_owner =
        fstat(fd, &made) == 0 && made.st_uid == old->st_uid && made.st_gid == old->st_gid;
    if (!same_owner && fchown(fd, old->st_uid, old->st_gid) != 0) {
      close(fd);
      unlink(temporary.c_str());
      return RewriteInPlace(path, bytes);
    }
  }
  const mode_t mode = old ? old->st_mode & 07777 : NewFileMode();
  int error = CompleteNewFile(fd, bytes, mode);
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return HostFileError(error, path);
  }
  // The rename itself is only durable once the directory is.
  SyncFolder(directory);
  return DosError::kNone;
}

}  // namespace

HostPath ResolvePath(std::string_view dos_path) {
  // A DOS name ends at its first zero byte.
  dos_path = dos_path.substr(0, dos_path.find('\0'));
  HostPath result;
  std::string current;
  bool on_drive = false;
  if (dos_path.size() >= 2 && dos_path[1] == ':' &&
      ((dos_path[0] >= 'A' && dos_path[0] <= 'Z') || (dos_path[0] >= 'a' && dos_path[0] <= 'z'))) {
    const char letter = static_cast<char>(dos_path[0] & ~0x20);
    const std::string& root = InstalledOptions().drive_roots[letter - 'A'];
    if (root.empty()) {
      result.error = DosError::kInvalidDrive;
      result.message = std::string("Drive ") + letter + ": is not mapped; set TQ_DRIVE_" + letter +
                       " to the directory that stands for it.";
      return result;
    }
    current = root;
    while (current.size() > 1 && current.back() == '/') current.pop_back();
    on_drive = true;
    dos_path.remove_prefix(2);
  } else if (!dos_path.empty() && IsSeparator(dos_path[0])) {
    current = "/";
  }

  int depth = 0;  // components below the drive's root, so ".." cannot leave the drive
  bool exists = true;
  std::size_t at = 0;
  while (at < dos_path.size()) {
    std::size_t end = at;
    while (end < dos_path.size() && !IsSeparator(dos_path[end])) ++end;
    const std::string component(dos_path.substr(at, end - at));
    at = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (on_drive && depth == 0) {
        result.error = DosError::kPathNotFound;
        return result;
      }
      --depth;
      current = InFolder(current, component);
      continue;
    }
    ++depth;
    std::string name = component;
    if (exists) {
      const std::string found = FindEntry(current, component);
      if (found.empty()) {
        exists = false;  // nothing below a missing component can exist either
      } else {
        name = found;
      }
    }
    current = InFolder(current, name);
  }
  result.path = current.empty() ? "." : current;
  result.error = FollowTrustedLinks(result.path, result.target, result.message);
  return result;
}

namespace {

// A regular file opened for reading, with its size; anything else answers kAccessDenied.
DosError OpenForReading(std::string_view dos_path, int& fd, std::size_t& size) {
  fd = -1;
  const HostPath host = ResolvePath(dos_path);
  if (host.error != DosError::kNone) return host.error;
  // Non-blocking, so that a pipe or device behind the name cannot stall the open.
  const int opened = open(host.target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (opened < 0) return HostFileError(errno, host.target);
  struct stat st {};
  if (fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(opened);
    return DosError::kAccessDenied;
  }
  fd = opened;
  size = static_cast<std::size_t>(st.st_size);
  return DosError::kNone;
}

}  // namespace

DosError ReadFile(std::string_view dos_path, std::string& bytes, std::size_t max_bytes) {
  bytes.clear();
  int fd = -1;
  std::size_t size = 0;
  if (const DosError error = OpenForReading(dos_path, fd, size); error != DosError::kNone)
    return error;
  const bool ok = ReadAll(fd, bytes, max_bytes);
  close(fd);
  return ok ? DosError::kNone : DosError::kIo;
}

LineReader::LineReader(std::string_view dos_path, std::size_t max_bytes, std::size_t max_line)
    : max_line_(max_line) {
  std::size_t size = 0;
  error_ = OpenForReading(dos_path, fd_, size);
  left_ = std::min(size, max_bytes);
}

LineReader::~LineReader() {
  if (fd_ >= 0) close(fd_);
}

bool LineReader::Fill() {
  const std::size_t wanted = std::min(kChunk, left_);
  buffer_.clear();
  if (!ReadAll(fd_, buffer_, wanted)) error_ = DosError::kIo;
  const std::size_t got = buffer_.size();
  left_ = got < wanted ? 0 : left_ - got;  // short: the file ended early
  at_ = 0;
  return got > 0;
}

bool LineReader::Next(std::string& line) {
  line.clear();
  if (fd_ < 0) return false;
  bool any = false;
  for (;;) {
    if (at_ == buffer_.size() && (left_ == 0 || !Fill())) return any;
    if (cr_ended_) {
      cr_ended_ = false;
      if (buffer_[at_] == '\n') ++at_;  // the LF of a CR LF split between two reads
      continue;
    }
    const std::size_t end = buffer_.find_first_of("\r\n", at_);
    const std::size_t run = (end == std::string::npos ? buffer_.size() : end) - at_;
    line.append(buffer_, at_, std::min(run, max_line_ - line.size()));
    any = true;
    if (end == std::string::npos) {
      at_ = buffer_.size();
      continue;
    }
    cr_ended_ = buffer_[end] == '\r';
    at_ = end + 1;
    return true;
  }
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

DosError ReplaceFile(std::string_view dos_path, std::string_view bytes) {
  const HostPath host = ResolvePath(dos_path);
  if (host.error != DosError::kNone) return host.error;
  const std::string& target = host.target;
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) return ReplaceByRename(target, bytes, nullptr);
  if (S_ISDIR(old.st_mode)) return DosError::kAccessDenied;
  // Every name of a hard-linked file sees the new content only when its inode stays.
  if (old.st_nlink > 1) return RewriteInPlace(target, bytes);
  return ReplaceByRename(target, bytes, &old);
}

void RemoveReplaceLeftovers(std::string_view dos_path) {
  const HostPath host = ResolvePath(dos_path);
  if (host.error == DosError::kNone) RemoveTemporariesOf(host.target);
}

DosError AppendFile(std::string_view dos_path, std::string_view bytes) {
  const HostPath host = ResolvePath(dos_path);
  if (host.error != DosError::kNone) return host.error;
  // Non-blocking, so that a pipe behind the name cannot stall the open until it has a reader.
  const int fd =
      open(host.target.c_str(),
           O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0644);
  // A pipe without a reader answers ENXIO.
  if (fd < 0) return errno == ENXIO ? DosError::kAccessDenied : HostFileError(errno, host.target);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return DosError::kAccessDenied;
  }
  const bool ok = WriteAll(fd, bytes);
  return close(fd) == 0 && ok ? DosError::kNone : DosError::kIo;
}

DosError DeleteFile(std::string_view dos_path) {
  const HostPath host = ResolvePath(dos_path);
  if (host.error != DosError::kNone) return host.error;
  if (IsDirectory(host.path)) return DosError::kAccessDenied;
  return unlink(host.path.c_str()) == 0 ? DosError::kNone : HostFileError(errno, host.path);
}

FileLock::FileLock(std::string_view dos_path, LockWatch watch, int bound_seconds) {
  const std::string name(dos_path);
  const HostPath host = ResolvePath(dos_path);
  if (host.error != DosError::kNone) {
    error_ = host.error;
    problem_ = host.message.empty() ? name + " cannot be found" : host.message;
    return;
  }
  path_ = host.target;
  // Another node holds the lock for the milliseconds of a read or a write: a few short naps
  // cover that, and the bound ends a wait for a program that keeps it.
  constexpr auto kNap = std::chrono::milliseconds(20);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(bound_seconds);
  for (;;) {
    // Non-blocking, so that a pipe or device behind the name cannot stall the open.
    const int fd = open(host.target.c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0644);
    if (fd < 0) {
      const int error = errno;
      error_ = HostFileError(error, host.target);
      problem_ = name + " cannot be opened (" + std::strerror(error) + ")";
      return;
    }
    struct stat held {};
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      close(fd);
      error_ = DosError::kAccessDenied;
      problem_ = name + " is not a regular file";
      return;
    }
    if (TryLockWholeFile(fd)) {
      // A rename of a new file over the old one: a lock won on the old file, after the holder
      // replaced it, no longer guards the name, so lock the new one instead.
      fd_ = fd;
      if (GuardsItsName()) return;
      close(fd);
      fd_ = -1;
      continue;
    }
    const int error = errno;
    close(fd);
    if (error != EAGAIN && error != EACCES && error != EINTR) {
      error_ = DosError::kIo;
      problem_ = name + " cannot be locked (" + std::strerror(error) + ")";
      return;
    }
    if (std::chrono::steady_clock::now() >= give_up) {
      error_ = DosError::kAccessDenied;
      problem_ = name + " is locked by another program";
      return;
    }
    if (watch) watch();
    CheckHangUp();
    std::this_thread::sleep_for(kNap);
  }
}

bool FileLock::GuardsItsName() const {
  struct stat held {
  }, named{};
  return fd_ >= 0 && fstat(fd_, &held) == 0 && stat(path_.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace dos
