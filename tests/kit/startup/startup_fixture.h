#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tests/fixtures/pc_test.h"

namespace startup_test {

// A powered-on PC whose current directory is a fresh temporary folder, with a way to run the
// door's start-up on a command tail and see what its plain console messages said.
class StartUpTest : public testing_support::PcTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteFile(const std::string& name, std::string_view bytes) const;
  // DOS again, with sharing installed or not and drive C: standing for a host folder.
  void ReinstallDos(bool share_installed, const std::string& drive_c = "");

  // Runs DoorStartUp on the command tail; messages_ then holds what went to standard error,
  // where the plain console messages go while no console is open.
  // The exit code when the program ended, nothing when start-up returned.
  std::optional<int> StartUp(const std::string& tail);

  std::string directory_;
  std::string messages_;

 private:
  std::string previous_directory_;
};

// Keys typed at the local keyboard one at a time, each when the program next waits for one
// (the BIOS buffer holds only 15). A wait with no key left fails the test instead of hanging.
void TypeLater(const std::string& text);  // each character; "\r" is Enter
bool AllTyped();
void StopTyping();

}  // namespace startup_test
