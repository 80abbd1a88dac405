#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// DOS error codes the file layer reports.
enum class DosError {
  kNone = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
  kIo = 29,  // a write or read fault
};

// A DOS path resolved on the host. Backslashes separate components; a drive letter maps to the
// directory in TQ_DRIVE_<letter> ("C:NAME" and "C:\NAME" alike, as the drive's current
// directory is its root, and ".." cannot leave it); a path without a drive is a host path.
// Each existing component is matched case-insensitively, so DOOR.SYS finds door.sys, the exact
// spelling winning among names that differ only in case. Components that do not exist keep the
// name as given. A symbolic link on the way is followed only when this user, root or the owner
// of its folder made it (trusted_links.h): another one refuses the path with kAccessDenied, and
// nothing is read, written or deleted through it.
struct HostPath {
  DosError error = DosError::kNone;
  std::string path;  // host path when error is kNone
  // The file path stands for, with no symbolic link left in it: what is opened, never following
  // a link, so a link put in place after the check cannot redirect the open.
  std::string target;
  // A sentence for the sysop when the path cannot be mapped (an unknown drive, a refused link).
  std::string message;
};
HostPath ResolvePath(std::string_view dos_path);

// No file the door reads whole is this big (a drop file, a door's own file): a read looks at no
// more of one.
inline constexpr std::size_t kMaxReadBytes = 1 << 20;

// Reads at most max_bytes of a file. A directory answers kAccessDenied, as DOS does; so do a
// pipe or a device, which could otherwise stall the read.
DosError ReadFile(std::string_view dos_path, std::string& bytes,
                  std::size_t max_bytes = kMaxReadBytes);

// A file's lines one at a time, as SplitLines would split what ReadFile reads, without holding
// the file: the file as it stood when opened (bytes appended later are not read, and a file
// renamed over it is not seen), at most max_bytes of it (kWholeFile: all of it). A line longer
// than max_line gives its first max_line bytes, and the rest of it is passed over unheld.
inline constexpr std::size_t kWholeFile = static_cast<std::size_t>(-1);
class LineReader {
 public:
  explicit LineReader(std::string_view dos_path, std::size_t max_bytes = kMaxReadBytes,
                      std::size_t max_line = kWholeFile);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  // The error of the open or of a read (kNone while there is none).
  DosError error() const { return error_; }
  // The next line, without its end; false once there is none (or a read failed).
  bool Next(std::string& line);

 private:
  static constexpr std::size_t kChunk = 16384;
  bool Fill();

  int fd_ = -1;
  DosError error_ = DosError::kNone;
  std::size_t left_ = 0;  // bytes still to read
  std::size_t max_line_ = kWholeFile;
  std::string buffer_;
  std::size_t at_ = 0;
  bool cr_ended_ = false;  // the last line ended in CR: an LF right after belongs to it
};

// Splits text into lines ended by CR LF, LF or CR; a last line without an end still counts.
std::vector<std::string> SplitLines(std::string_view bytes);

// Writes the whole file through a temporary file in the same directory and a rename, keeping
// the old file's permissions and owner, so a crash leaves the old or the new file, never a torn
// one. A symbolic link that may be followed is: the file it points to is replaced, in that
// file's folder, and the link stays. A file with more than one hard link, whose owner this process
// cannot give to a new file, or in a folder it cannot add to, is rewritten in place instead (every
// name then sees the new content); a failure there too leaves the old content.
DosError ReplaceFile(std::string_view dos_path, std::string_view bytes);

// Removes what ReplaceFile left of a new copy when the program was killed halfway: the
// temporary files beside the file the name finally stands for ("." + its name + "." + six
// letters or digits), those of this process's user only.
void RemoveReplaceLeftovers(std::string_view dos_path);

// Appends, creating the file when it is missing. Only a regular file is written: a pipe or a
// device in its place answers kAccessDenied, and the open never waits for one.
DosError AppendFile(std::string_view dos_path, std::string_view bytes);

DosError DeleteFile(std::string_view dos_path);

// The DOS error for a host error (errno) met on path.
DosError HostFileError(int error, const std::string& path);

// What a wait for another program's lock does between tries (the door watches its line there;
// it may end the program).
using LockWatch = void (*)();
inline constexpr int kLockWaitSeconds = 20;

// Holds a POSIX record lock (an open-file lock, so closing other descriptors of the file does not
// drop it) on a whole file (created empty when missing) for its lifetime. A lock another node or
// program holds is waited for, at most bound_seconds, with watch called between the tries; the
// hang-up signals end the wait as they end any. Only a regular file is locked: a pipe or a
// device in its place is refused without waiting for it. The file itself is read and written
// with the functions above while the lock is held.
class FileLock {
 public:
  explicit FileLock(std::string_view dos_path, LockWatch watch = nullptr,
                    int bound_seconds = kLockWaitSeconds);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  DosError error() const { return error_; }
  // Why the lock was not taken, naming the file; empty when it was.
  const std::string& problem() const { return problem_; }
  // Whether the locked file is still the one the name stands for: a lock on a file that a new
  // one replaced guards nothing.
  bool GuardsItsName() const;

 private:
  std::string path_;  // on the host
  int fd_ = -1;
  DosError error_ = DosError::kNone;
  std::string problem_;
};

}  // namespace dos
