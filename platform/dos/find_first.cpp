#include "platform/dos/find_first.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace dos {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string::npos; }

// * matches any run of characters, ? any one; letters match in either case.
bool GlobMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool Matches(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  // As on DOS, NAME.* and *.* also find names that have no extension at all.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos &&
         GlobMatch(pattern.substr(0, pattern.size() - 2), name);
}

bool Describe(const std::string& path, std::string_view name, FoundFile& found) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  // Pipes, sockets and devices show as files, so that a sysop who names one learns that it
  // cannot be read rather than that it is not there.
  found.attribute = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeArchive;
  if ((st.st_mode & S_IWUSR) == 0) found.attribute |= kAttributeReadOnly;
  if (!name.empty() && name[0] == '.') found.attribute |= kAttributeHidden;
  tm local{};
  localtime_r(&st.st_mtime, &local);
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  found.date =
      static_cast<std::uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  found.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 |
                                          std::min(local.tm_sec, 59) / 2);
  found.size = !S_ISREG(st.st_mode)      ? 0
               : st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu
                                         : static_cast<std::uint32_t>(st.st_size);
  found.name.clear();
  for (const char c : name.substr(0, 12)) found.name += UpperAscii(c);
  return true;
}

}  // namespace

DosError FindFirst(std::string_view pattern, std::uint8_t attributes, FoundFile& found) {
  pattern = pattern.substr(0, pattern.find('\0'));
  std::size_t split = pattern.find_last_of("\\/");
  if (split == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') split = 1;
  const std::string_view directory_part =
      split == std::string_view::npos ? std::string_view() : pattern.substr(0, split + 1);
  const std::string_view name = pattern.substr(directory_part.size());

  std::string directory = ".";
  if (!directory_part.empty()) {
    const HostPath host = ResolvePath(directory_part);
    if (host.error != DosError::kNone) return DosError::kPathNotFound;
    directory = host.path;
  }
  const std::uint8_t allowed =
      attributes & (kAttributeHidden | kAttributeSystem | kAttributeDirectory);
  const auto acceptable = [&](const FoundFile& candidate) {
    const std::uint8_t special =
        candidate.attribute & (kAttributeHidden | kAttributeSystem | kAttributeDirectory);
    return (special & ~allowed) == 0;
  };
  const auto path_of = [&](std::string_view entry_name) {
    return (directory == "/" ? "/" : directory + "/") + std::string(entry_name);
  };
  // A plain name spelt as it stands on the disk is the first answer anyway: found that way the
  // directory need not be read (a board's folder may hold thousands of entries).
  if (!name.empty() && name != "." && name != ".." && !HasWildcard(name)) {
    FoundFile candidate;
    if (Describe(path_of(name), name, candidate) && acceptable(candidate)) {
      found = candidate;
      return DosError::kNone;
    }
  }
  DIR* dir = opendir(directory.c_str());
  if (!dir) return DosError::kPathNotFound;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (Matches(name, entry_name)) names.emplace_back(entry_name);
  }
  closedir(dir);
  // Byte order, with the exact spelling of a plain name ahead of its other-case twins.
  std::sort(names.begin(), names.end());
  const auto exact = std::find(names.begin(), names.end(), name);
  if (exact != names.end()) std::rotate(names.begin(), exact, exact + 1);

  for (const std::string& entry_name : names) {
    FoundFile candidate;
    if (!Describe(path_of(entry_name), entry_name, candidate) || !acceptable(candidate)) continue;
    found = candidate;
    return DosError::kNone;
  }
  if (name.empty() || HasWildcard(name)) return DosError::kNoMoreFiles;
  return DosError::kFileNotFound;
}

}  // namespace dos
