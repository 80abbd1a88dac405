#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/basics/time_accounting.h"
#include "kit/startup/door_startup.h"
#include "kit/state/caller_record.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "quips/colour_settings.h"
#include "quips/install_quips.h"
#include "quips/quip_files.h"
#include "tests/fixtures/files.h"
#include "tests/fixtures/pc_test.h"
#include "tests/fixtures/video_cells.h"

namespace quips_test {

// The PC with its two windows, a local caller, and a fresh current directory for the door's
// files.
class QuipsTest : public testing_support::PcTest {
 protected:
  static void SetUpTestSuite() {
    PcTest::SetUpTestSuite();
    quips::InstallQuips();
  }

  void SetUp() override {
    PcTest::SetUp();
    kit::DefineWindows();
    kit::Caller.PortSpeed = 1;
    kit::Caller.TimeAllowed = 60;
    kit::StartCallerTime();
    old_directory_ = std::filesystem::current_path();
    char pattern[] = "/tmp/quips-test-XXXXXX";
    directory_ = mkdtemp(pattern);
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_directory_);
    std::filesystem::remove_all(directory_);
    PcTest::TearDown();
  }

  static int Attr(int row, int column) { return testing_support::Cell(row - 1, column - 1) >> 8; }
  // A screen row from video memory, without the blanks at its end.
  static std::string Shown(int row) {
    std::string text;
    for (int c = 0; c < 80; ++c)
      text += static_cast<char>(testing_support::Cell(row - 1, c) & 0xFF);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  // Lines first..last as the store writes them: "<prefix>N" CR LF each.
  static std::string Lines(const std::string& prefix, int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += prefix + std::to_string(i) + "\r\n";
    return text;
  }
  // Log pairs first..last: "WHO i" and " quip i".
  static std::string Pairs(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) {
      text += "WHO " + std::to_string(i) + "\r\n quip " + std::to_string(i) + "\r\n";
    }
    return text;
  }

 private:
  std::filesystem::path old_directory_;
  std::string directory_;
};

}  // namespace quips_test
