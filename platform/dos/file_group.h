#pragma once

#include <string>
#include <vector>

#include "platform/dos/files.h"

namespace dos {

// Files that only make sense together (a list and its index, say) change together: all of
// them or none, even when the program is killed halfway. A journal beside the first file's
// target ("." + its name + ".journal") says how to finish or undo a change a kill interrupted;
// RecoverFileGroup does that on the next run. A name that is a symbolic link changes the file it
// points to, in that file's folder, so programs sharing one file through links keep sharing it.
// Only regular files take part. The caller holds the files' locks (FileLock) throughout.
struct FileChange {
  std::string dos_path;
  std::string bytes;
};

// Appends each change's bytes to its file; when any file cannot take them, every file is cut
// back to its old length. `error` names the file when the change was not made.
DosError AppendToFileGroup(const std::vector<FileChange>& changes, std::string& error);

// Replaces each file by the change's bytes, keeping its permissions; the old files stay when
// any new one cannot be written.
DosError ReplaceFileGroup(const std::vector<FileChange>& changes, std::string& error);

// Finishes or undoes the change of these files a killed program left, as its journal says, and
// removes the temporary files it left beside them.
DosError RecoverFileGroup(const std::vector<std::string>& dos_paths, std::string& error);

// Runs after every step of a change that a kill could interrupt, with the step's number
// (from 1): tests end the process there. nullptr (the default) runs nothing.
using FileGroupStepHook = void (*)(int step);
void SetFileGroupStepHook(FileGroupStepHook hook);

}  // namespace dos
