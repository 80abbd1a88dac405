#pragma once

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "platform/host/settings.h"

namespace host_testing {

// A pseudo-terminal of 25 by 80 standing in for the sysop's terminal: the console is opened
// on its slave side, and what arrives on the master side is fed to a terminal emulator whose
// screen the tests read.
class PtyConsoleTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Opens the console on the pty (after powering on the machine as the test wants it).
  void OpenOnPty(bool monochrome = false, bool bell = true);
  // Everything the console has written since the last call; it is also fed to the emulator.
  std::string Drain();
  // Types bytes at the terminal and lets the console read them into the BIOS buffer.
  void Type(const std::string& bytes);
  // The keys in the BIOS buffer, taken through INT 16h.
  std::vector<std::uint16_t> TakeKeys();

  VTermScreenCell Cell(int row, int column);
  VTermPos CursorPosition();
  void PutCell(int row, int column, std::uint8_t character, std::uint8_t attribute);

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  host::HostSettings settings_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
};

}  // namespace host_testing
