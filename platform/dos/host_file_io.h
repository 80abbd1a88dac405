#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace dos {

// The host-side pieces that a single file's rewrite and a group's change both use.

// The folder a host path is in ("." for a bare name, "/" at the root).
std::string FolderOf(const std::string& path);
// The last component of a host path.
std::string NameOf(const std::string& path);
// name inside folder (an empty folder leaves name as it is).
std::string InFolder(const std::string& folder, std::string_view name);

// Appends what a host descriptor reads, up to max_bytes in all or its end, retrying
// interrupted reads; false (errno set) when a read fails, with the bytes read before it kept.
bool ReadAll(int fd, std::string& bytes, std::size_t max_bytes);

// Writes every byte to a host descriptor, retrying interrupted and short writes.
bool WriteAll(int fd, std::string_view bytes);

// The permissions of a new file under the process umask.
mode_t NewFileMode();

// Gives a new file its mode and its bytes, flushes it to disk and closes fd whatever happens;
// 0 or the errno of the step that failed.
int CompleteNewFile(int fd, std::string_view bytes, mode_t mode);

// Locks the whole of fd's file, however long it grows, against other writers, without waiting;
// false (errno set) when another holds it. An open-file-description lock: unlike a classic
// process lock it is not dropped when this process closes another descriptor of the same file
// (ReadFile does), and it still conflicts with classic record locks of other programs.
bool TryLockWholeFile(int fd);

// Flushes a folder, so the names just made or renamed in it survive a crash.
void SyncFolder(const std::string& folder);

// The pattern of the temporary files a new copy of target is written to, beside it, before it
// takes target's name: "." + its name + "." + six letters or digits that mkostemp chooses.
std::string TemporaryPattern(const std::string& target);
// Whether a folder entry is a temporary file of the file called name.
bool IsTemporaryOf(std::string_view entry, const std::string& name);
// Removes the temporary files of target that a killed program left beside it: only regular
// files of the pattern that belong to this process's user, since a file another user made
// there is not this program's to remove.
void RemoveTemporariesOf(const std::string& target);

}  // namespace dos
