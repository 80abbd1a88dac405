#pragma once

#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "kit/startup/door_startup.h"
#include "kit/state/caller_record.h"
#include "platform/dos/program.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "tests/fixtures/files.h"
#include "tests/fixtures/pc_test.h"
#include "tests/fixtures/video_cells.h"

namespace drop_file_test {

// The bytes of a file kept beside these tests.
inline std::string Fixture(const std::string& name) {
  const auto path =
      std::filesystem::path(QUIPS_SOURCE_DIR) / "tests/kit/drop_files/fixtures" / name;
  EXPECT_TRUE(std::ifstream(path, std::ios::binary).good()) << path;
  return testing_support::FileText(path);
}

// A file written with CR LF after every line.
inline std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string file;
  for (const auto line : lines) (file += line) += "\r\n";
  return file;
}

// A record as the common reader steps leave it before a file is read, then read by Parse.
template <void (*Parse)(std::string_view, kit::CallerRecord&)>
kit::CallerRecord ParsedBy(std::string_view file) {
  kit::CallerRecord caller;
  caller.DataBits = 8;
  Parse(file, caller);
  return caller;
}

// The PC with start-up's caller window and a fresh temporary folder as the current directory,
// where the drop file lives.
class DropFileTest : public testing_support::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    kit::DefineWindows();
    char pattern[] = "/tmp/quips-dropfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_directory_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    PcTest::TearDown();
  }

  void WriteFile(const std::string& name, std::string_view bytes) const {
    testing_support::WriteFile(directory_ + "/" + name, bytes);
  }

  std::string ReadBack(const std::string& name) const {
    return testing_support::FileText(directory_ + "/" + name);
  }

  // Runs a reader; the exit code when it ended the program, nothing when it returned.
  template <typename Reader>
  static std::optional<int> Run(Reader reader) {
    try {
      reader();
    } catch (const dos::ProgramEnded& end) {
      return end.exit_code;
    }
    return std::nullopt;
  }

  // A write-back while the disk takes no more than limit bytes of any one file.
  template <typename WriteBack>
  static void RunOnFullDisk(WriteBack write_back, rlim_t limit) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    write_back();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }

  // Screen row of the local screen, without its trailing blanks.
  static std::string Shown(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column)
      text += static_cast<char>(testing_support::Cell(row - 1, column - 1) & 0xFF);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static int Attribute(int row, int column) {
    return testing_support::Cell(row - 1, column - 1) >> 8;
  }

  std::string directory_;

 private:
  std::string previous_directory_;
};

}  // namespace drop_file_test
