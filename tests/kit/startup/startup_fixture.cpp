/*
 * Gives the start-up tests a scratch directory, a typist and a way to run the door's start-up and
 * catch its messages. Keys wait in a queue shared by the whole process, and the DOS idle wait
 * hands them to the machine while the program waits. StartUp turns the program's end into a return
 * value and what it wrote to standard error into messages_.
 */
#include "tests/kit/startup/startup_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "kit/startup/door_startup.h"
#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/machine/bios.h"
#include "tests/fixtures/files.h"

namespace startup_test {

namespace {

std::deque<char> pending_keys;
// Counts idle calls with nothing left to type since the last TypeLater; the 1001st throws, so a
// test with too few keys fails instead of hanging.
int idle_without_keys = 0;

void TypeNextKey(double) {
  // The next key is held back until the program has taken the last one.
  if (machine::KeyWaiting()) return;
  if (pending_keys.empty()) {
    if (++idle_without_keys > 1000)
      throw std::runtime_error("the program waits for a key no one types");
    return;
  }
  // Going through an unsigned byte keeps characters from 0x80 up from turning into negative key
  // codes.
  const auto c = static_cast<std::uint8_t>(pending_keys.front());
  pending_keys.pop_front();
  machine::PushKey(c == '\r' ? 0x1C0D : c);
}

}  // namespace

void TypeLater(const std::string& text) {
  pending_keys.insert(pending_keys.end(), text.begin(), text.end());
  idle_without_keys = 0;
  dos::SetIdleWait(TypeNextKey);
}

bool AllTyped() { return pending_keys.empty() && !machine::KeyWaiting(); }

void StopTyping() {
  pending_keys.clear();
  dos::SetIdleWait(nullptr);
}

void StartUpTest::SetUp() {
  PcTest::SetUp();
  char pattern[] = "/tmp/quips-startup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  directory_ = pattern;
  // The old directory is remembered before the change, as TearDown must leave the scratch
  // directory before deleting it.
  previous_directory_ = std::filesystem::current_path();
  std::filesystem::current_path(directory_);
}

void StartUpTest::TearDown() {
  StopTyping();
  std::filesystem::current_path(previous_directory_);
  std::error_code ignored;
  // A test may have changed the directory's rights; the owner needs them all to empty it.
  std::filesystem::permissions(directory_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(directory_, ignored);
  PcTest::TearDown();
}

void StartUpTest::WriteFile(const std::string& name, std::string_view bytes) const {
  testing_support::WriteFile(directory_ + "/" + name, bytes);
}

void StartUpTest::ReinstallDos(bool share_installed, const std::string& drive_c) {
  dos::DosOptions options;
  options.share_installed = share_installed;
  // Drives are indexed from A, so C is entry 2.
  options.drive_roots['C' - 'A'] = drive_c;
  dos::InstallDos(options);
}

std::optional<int> StartUpTest::StartUp(const std::string& tail) {
  dos::SetCommandTail(tail);
  // Standard error into a file for the length of the run, so nothing is lost to a full pipe.
  FILE* sink = tmpfile();
  // Text still buffered must go to the real standard error before the descriptor is switched; the
  // flush after the run likewise sends the door's last words to the file.
  fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(sink), STDERR_FILENO);
  // Stays empty when the start-up returns normally, which tells that apart from a program ended
  // with code 0.
  std::optional<int> exit_code;
  try {
    kit::DoorStartUp();
  } catch (const dos::ProgramEnded& end) {
    exit_code = end.exit_code;
  }
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  // The duplicated descriptor shares its file position with sink, so reading must first go back to
  // the start.
  rewind(sink);
  messages_.clear();
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, sink)) > 0;) messages_.append(buffer, n);
  fclose(sink);
  return exit_code;
}

}  // namespace startup_test
