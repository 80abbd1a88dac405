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
#include "platform/dos/host_file_writes.h"
#include "platform/dos/services.h"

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

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

// The entry of directory that answers to name: the exact spelling when it exists, else the
// first (in byte order) that differs only in case; empty when none does.
std::string FindEntry(const std::string& directory, const std::string& name) {
  struct stat st {};
  if (lstat(Join(directory, name).c_str(), &st) == 0) return name;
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

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A missing file answers 2 when its directory exists, 3 when the directory is missing too.
DosError MissingError(const std::string& path) {
  return IsDirectory(ParentOf(path)) ? DosError::kFileNotFound : DosError::kPathNotFound;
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
      return DosError::kAccessDenied;
    default:
      return DosError::kIo;
  }
}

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
      current = Join(current, component);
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
    current = Join(current, name);
  }
  result.path = current.empty() ? "." : current;
  return result;
}

namespace {

// A regular file opened for reading, with its size; anything else answers kAccessDenied.
DosError OpenForReading(std::string_view dos_path, int& fd, std::size_t& size) {
  fd = -1;
  const HostPath host = ResolvePath(dos_path);
  if (host.error != DosError::kNone) return host.error;
  // Non-blocking, so that a pipe or device behind the name cannot stall the open.
  const int opened = open(host.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (opened < 0) return HostFileError(errno, host.path);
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
  char chunk[65536];
  DosError error = DosError::kNone;
  while (bytes.size() < max_bytes) {
    const std::size_t want = std::min(sizeof chunk, max_bytes - bytes.size());
    const ssize_t got = read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = DosError::kIo;
      break;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return error;
}

LineReader::LineReader(std::string_view dos_path, std::size_t max_bytes) {
  std::size_t size = 0;
  error_ = OpenForReading(dos_path, fd_, size);
  left_ = std::min(size, max_bytes);
}

LineReader::~LineReader() {
  if (fd_ >= 0) close(fd_);
}

bool LineReader::Fill() {
  const std::size_t wanted = std::min(kChunk, left_);
  buffer_.resize(wanted);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = read(fd_, buffer_.data() + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = DosError::kIo;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  buffer_.resize(got);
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
    line.append(buffer_, at_, end == std::string::npos ? std::string::npos : end - at_);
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
  const std::string directory = ParentOf(host.path);
  const std::size_t slash = host.path.find_last_of('/');
  const std::string base = slash == std::string::npos ? host.path : host.path.substr(slash + 1);

  mode_t mode = NewFileMode();
  struct stat old {};
  if (stat(host.path.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return DosError::kAccessDenied;
    mode = old.st_mode & 07777;
  }

  std::string temporary = Join(directory, "." + base + ".XXXXXX");
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return HostFileError(errno, Join(directory, base));
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temporary.c_str(), host.path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return HostFileError(error, host.path);
  }
  // The rename itself is only durable once the directory is.
  const int dir_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return DosError::kNone;
}

DosError AppendFile(std::string_view dos_path, std::string_view bytes) {
  const HostPath host = ResolvePath(dos_path);
  if (host.error != DosError::kNone) return host.error;
  // Non-blocking, so that a pipe behind the name cannot stall the open until it has a reader.
  const int fd = open(host.path.c_str(),
                      O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  // A pipe without a reader answers ENXIO.
  if (fd < 0) return errno == ENXIO ? DosError::kAccessDenied : HostFileError(errno, host.path);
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
  path_ = host.path;
  // Another node holds the lock for the milliseconds of a read or a write: a few short naps
  // cover that, and the bound ends a wait for a program that keeps it.
  constexpr auto kNap = std::chrono::milliseconds(20);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(bound_seconds);
  for (;;) {
    // Non-blocking, so that a pipe or device behind the name cannot stall the open.
    const int fd =
        open(host.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
      const int error = errno;
      error_ = HostFileError(error, host.path);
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
    // An open-file-description lock: unlike a classic process lock it is not dropped when this
    // process closes another descriptor of the same file (ReadFile does), and it still conflicts
    // with classic record locks of other programs.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however long it grows
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) {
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
