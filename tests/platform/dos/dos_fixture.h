#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/services.h"
#include "platform/machine/machine.h"

namespace dos_testing {

// A powered-on PC with DOS, drive C: standing for a fresh scratch directory, and a stopped
// clock at 10:00:00.25 on Monday 06-15-2026.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dos_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    machine::PowerOn();
    options_.drive_roots['C' - 'A'] = root_;
    dos::InstallDos(options_);
    clock_ = dos::FakeClock(dos::ClockReading{2026, 6, 15, 10, 0, 0, 25, 1});
    dos::SetClock(&clock_);
  }
  void TearDown() override {
    dos::SetClock(nullptr);
    std::filesystem::remove_all(root_);
  }

  // Writes a host file below the scratch directory, making its folders.
  void MakeFile(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = root_ + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string HostFile(const std::string& relative) const {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
  dos::DosOptions options_;
  dos::FakeClock clock_;
};

// Whether another process could take a write lock on the file right now.
inline bool LockedElsewhere(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path.c_str(), O_RDWR);
    flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    _exit(fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace dos_testing
