// A group change keeps its files in step through one journal. Appending writes the journal
// first (the old lengths: undo by cutting back); replacing writes it last, once every new file
// is complete and on disk (the temporary files: finish by renaming them). Every step that
// matters is flushed before the next, so a kill at any moment leaves a state the journal's
// reader turns into the old files or the new ones.
#include "platform/dos/file_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/host_file_io.h"

namespace dos {

namespace {

FileGroupStepHook step_hook = nullptr;

constexpr char kAppendJournal[] = "append";
constexpr char kReplaceJournal[] = "replace";

// Counts the steps of one change for the test hook.
class Steps {
 public:
  void Done() {
    ++count_;
    if (step_hook) step_hook(count_);
  }

 private:
  int count_ = 0;
};

std::string Reason(int error) { return std::string(" (") + std::strerror(error) + ")"; }

std::string JournalOf(const std::string& target) {
  return InFolder(FolderOf(target), "." + NameOf(target) + ".journal");
}

// Locks a new file before it takes an old one's name, as FileLock locks: a node that waits for
// the name then waits for the whole change, not only for the old file. The locks go with the
// descriptors when the change is over.
class NewFileLocks {
 public:
  NewFileLocks() = default;
  NewFileLocks(const NewFileLocks&) = delete;
  NewFileLocks& operator=(const NewFileLocks&) = delete;
  ~NewFileLocks() {
    for (const int fd : fds_) close(fd);
  }
  // 0 or an errno.
  int Lock(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return errno;
    if (!TryLockWholeFile(fd)) {
      const int error = errno;
      close(fd);
      return error;
    }
    fds_.push_back(fd);
    return 0;
  }

 private:
  std::vector<int> fds_;
};

// One file of the group: its DOS name (for messages) and the host file it stands for.
struct Member {
  std::string name;
  std::string target;
};

DosError FindMember(const std::string& dos_path, Member& member, std::string& error) {
  member.name = dos_path;
  const HostPath host = ResolvePath(dos_path);
  if (host.error != DosError::kNone) {
    error = host.message.empty() ? dos_path + " cannot be found" : host.message;
    return host.error;
  }
  // A missing file is made where the name says; a link to nothing is refused.
  member.target = host.target;
  struct stat st {};
  if (stat(member.target.c_str(), &st) != 0) {
    const int host_error = errno;
    struct stat link {};
    if (host_error != ENOENT || lstat(host.path.c_str(), &link) == 0) {
      error = dos_path + " cannot be found" + Reason(host_error);
      return HostFileError(host_error, host.path);
    }
  } else if (!S_ISREG(st.st_mode)) {
    error = dos_path + " is not a regular file";
    return DosError::kAccessDenied;
  }
  return DosError::kNone;
}

DosError FindMembers(const std::vector<std::string>& dos_paths, std::vector<Member>& members,
                     std::string& error) {
  error.clear();
  members.assign(dos_paths.size(), {});
  for (std::size_t i = 0; i < dos_paths.size(); ++i) {
    const DosError found = FindMember(dos_paths[i], members[i], error);
    if (found != DosError::kNone) return found;
  }
  return DosError::kNone;
}

std::vector<std::string> NamesOf(const std::vector<FileChange>& changes) {
  std::vector<std::string> names;
  for (const FileChange& change : changes) names.push_back(change.dos_path);
  return names;
}

std::set<std::string> FoldersOf(const std::vector<Member>& members) {
  std::set<std::string> folders;
  for (const Member& member : members) folders.insert(FolderOf(member.target));
  return folders;
}

// Writes a complete new file beside target; its name comes back in temporary. 0 or an errno.
int WriteTemporary(const std::string& target, std::string_view bytes, mode_t mode,
                   std::string& temporary) {
  temporary = TemporaryPattern(target);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = CompleteNewFile(fd, bytes, mode);
  if (error != 0) unlink(temporary.c_str());
  return error;
}

// The journal appears whole or not at all: written beside it, then renamed into place.
int WriteJournal(const Member& first, const std::string& text) {
  std::string temporary;
  const int error = WriteTemporary(first.target, text, 0600, temporary);
  if (error != 0) return error;
  if (rename(temporary.c_str(), JournalOf(first.target).c_str()) != 0) {
    const int rename_error = errno;
    unlink(temporary.c_str());
    return rename_error;
  }
  SyncFolder(FolderOf(first.target));
  return 0;
}

void RemoveJournal(const Member& first) {
  unlink(JournalOf(first.target).c_str());
  SyncFolder(FolderOf(first.target));
}

// 0 and the text, ENOENT when there is no journal, or another errno.
int ReadJournal(const std::string& path, std::string& text) {
  text.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return errno;
  const int error = ReadAll(fd, text, std::numeric_limits<std::size_t>::max()) ? 0 : errno;
  close(fd);
  return error;
}

std::vector<std::string> JournalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Cuts a file back to its length before an append; 0 or an errno.
int CutBack(const std::string& target, off_t length) {
  const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  if (ok && st.st_size > length) ok = ftruncate(fd, length) == 0 && fsync(fd) == 0;
  const int error = ok ? 0 : errno;
  close(fd);
  return error;
}

// Whether the journal's lines fit the group: its kind, then one value per file, in order (the
// old length, or the name of the new file beside it). The journal names no paths, so one found
// in a shared folder can touch nothing but the group's own files.
bool JournalFits(const std::vector<std::string>& lines, const std::vector<Member>& members) {
  if (lines.size() != members.size() + 1) return false;
  const bool append = lines[0] == kAppendJournal;
  if (!append && lines[0] != kReplaceJournal) return false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string& value = lines[i + 1];
    if (append ? value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
                     value.size() > 18
               : !IsTemporaryOf(value, NameOf(members[i].target)))
      return false;
  }
  return true;
}

// Undoes or finishes what a fitting journal describes; 0 or an errno, with the file's name in
// failed.
int ApplyJournal(const std::vector<std::string>& lines, const std::vector<Member>& members,
                 NewFileLocks& locks, std::string& failed) {
  const bool append = lines[0] == kAppendJournal;
  std::set<std::string> folders;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string& target = members[i].target;
    const std::string& value = lines[i + 1];
    failed = members[i].name;
    if (append) {
      const int error = CutBack(target, static_cast<off_t>(std::stoll(value)));
      if (error != 0) return error;
      continue;
    }
    const std::string temporary = InFolder(FolderOf(target), value);
    struct stat st {};
    if (lstat(temporary.c_str(), &st) != 0) continue;  // renamed before the kill
    if (const int error = locks.Lock(temporary); error != 0) return error;
    if (rename(temporary.c_str(), target.c_str()) != 0) return errno;
    folders.insert(FolderOf(target));
  }
  for (const std::string& folder : folders) SyncFolder(folder);
  return 0;
}

}  // namespace

void SetFileGroupStepHook(FileGroupStepHook hook) { step_hook = hook; }

DosError AppendToFileGroup(const std::vector<FileChange>& changes, std::string& error) {
  std::vector<Member> members;
  if (const DosError found = FindMembers(NamesOf(changes), members, error);
      found != DosError::kNone || members.empty())
    return found;

  std::vector<int> fds;
  std::vector<off_t> lengths;
  const auto close_all = [&fds] {
    for (const int fd : fds) close(fd);
  };
  std::string journal = std::string(kAppendJournal) + "\n";
  for (const Member& member : members) {
    // Non-blocking, so that a pipe that took the file's place cannot stall the open.
    const int fd = open(member.target.c_str(),
                        O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0644);
    if (fd < 0) {
      const int host_error = errno;
      error = member.name + " cannot be opened" + Reason(host_error);
      close_all();
      return HostFileError(host_error, member.target);
    }
    fds.push_back(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error = member.name + " is not a regular file";
      close_all();
      return DosError::kAccessDenied;
    }
    lengths.push_back(st.st_size);
    journal += std::to_string(st.st_size) + "\n";
  }

  Steps steps;
  if (const int host_error = WriteJournal(members[0], journal); host_error != 0) {
    error = members[0].name + "'s journal cannot be written" + Reason(host_error);
    close_all();
    return HostFileError(host_error, members[0].target);
  }
  steps.Done();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (lseek(fds[i], lengths[i], SEEK_SET) >= 0 && WriteAll(fds[i], changes[i].bytes) &&
        fsync(fds[i]) == 0) {
      steps.Done();
      continue;
    }
    const int host_error = errno;
    error = members[i].name + " cannot be written" + Reason(host_error);
    bool undone = true;
    for (std::size_t j = 0; j <= i; ++j)
      undone = ftruncate(fds[j], lengths[j]) == 0 && fsync(fds[j]) == 0 && undone;
    close_all();
    // Cut back already: the journal has done its job. Otherwise the next run cuts back.
    if (undone) RemoveJournal(members[0]);
    return HostFileError(host_error, members[i].target);
  }
  close_all();
  RemoveJournal(members[0]);
  steps.Done();
  return DosError::kNone;
}

DosError ReplaceFileGroup(const std::vector<FileChange>& changes, std::string& error) {
  std::vector<Member> members;
  if (const DosError found = FindMembers(NamesOf(changes), members, error);
      found != DosError::kNone || members.empty())
    return found;

  std::vector<std::string> temporaries;
  const auto remove_temporaries = [&temporaries] {
    for (const std::string& path : temporaries) unlink(path.c_str());
  };
  Steps steps;
  std::string journal = std::string(kReplaceJournal) + "\n";
  for (std::size_t i = 0; i < members.size(); ++i) {
    struct stat old {};
    const mode_t mode =
        stat(members[i].target.c_str(), &old) == 0 ? old.st_mode & 07777 : NewFileMode();
    std::string temporary;
    if (const int host_error = WriteTemporary(members[i].target, changes[i].bytes, mode, temporary);
        host_error != 0) {
      error = members[i].name + " cannot be written" + Reason(host_error);
      remove_temporaries();
      return HostFileError(host_error, members[i].target);
    }
    temporaries.push_back(temporary);
    journal += NameOf(temporary) + "\n";
    steps.Done();
  }
  // The new files' names must be on disk before the journal that finishes them is.
  const std::set<std::string> folders = FoldersOf(members);
  for (const std::string& folder : folders) SyncFolder(folder);
  if (const int host_error = WriteJournal(members[0], journal); host_error != 0) {
    error = members[0].name + "'s journal cannot be written" + Reason(host_error);
    remove_temporaries();
    return HostFileError(host_error, members[0].target);
  }
  steps.Done();
  NewFileLocks locks;
  for (std::size_t i = 0; i < members.size(); ++i) {
    int host_error = locks.Lock(temporaries[i]);
    if (host_error == 0 && rename(temporaries[i].c_str(), members[i].target.c_str()) != 0)
      host_error = errno;
    if (host_error != 0) {
      error = members[i].name + " cannot be replaced" + Reason(host_error);
      if (i == 0) {  // nothing changed yet: undo
        remove_temporaries();
        RemoveJournal(members[0]);
      }
      return HostFileError(host_error, members[i].target);
    }
    steps.Done();
  }
  for (const std::string& folder : folders) SyncFolder(folder);
  RemoveJournal(members[0]);
  steps.Done();
  return DosError::kNone;
}

DosError RecoverFileGroup(const std::vector<std::string>& dos_paths, std::string& error) {
  std::vector<Member> members;
  if (const DosError found = FindMembers(dos_paths, members, error);
      found != DosError::kNone || members.empty())
    return found;

  const std::string journal_path = JournalOf(members[0].target);
  std::string text;
  const int read_error = ReadJournal(journal_path, text);
  if (read_error == 0) {
    const std::vector<std::string> lines = JournalLines(text);
    if (!JournalFits(lines, members)) {
      error = members[0].name + "'s journal does not belong to these files";
      return DosError::kAccessDenied;
    }
    std::string failed;
    NewFileLocks locks;
    if (const int host_error = ApplyJournal(lines, members, locks, failed); host_error != 0) {
      error = failed + " cannot be restored" + Reason(host_error);
      return HostFileError(host_error, journal_path);
    }
    RemoveJournal(members[0]);
  } else if (read_error != ENOENT) {
    error = members[0].name + "'s journal cannot be read" + Reason(read_error);
    return HostFileError(read_error, journal_path);
  }
  for (const Member& member : members) RemoveTemporariesOf(member.target);
  return DosError::kNone;
}

}  // namespace dos
