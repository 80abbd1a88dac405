/*
 * A static set up on the first call makes one folder for the whole process, and whether the file
 * exists there decides if a program is copied again.
 */
#include "program_copy.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace door_test {

std::string CopyOthersMayRun(const std::string& path) {
  namespace fs = std::filesystem;
  static const std::string folder = [] {
    char pattern[] = "/tmp/quips-programs-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    // mkdtemp makes the folder with mode 0700, which would keep other users out.
    fs::permissions(pattern, fs::perms(0755));
    static const std::string removed_at_exit = pattern;
    std::atexit([] { fs::remove_all(removed_at_exit); });
    return removed_at_exit;
  }();
  const std::string copy = folder + "/" + fs::path(path).filename().string();
  if (!fs::exists(copy)) {
    fs::copy_file(path, copy);
    fs::permissions(copy, fs::perms(0755));
  }
  return copy;
}

}  // namespace door_test
