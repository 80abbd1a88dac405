#pragma once

#include <cstdint>
#include <string>

#include "kit/startup/door_startup.h"
#include "kit/state/caller_record.h"
#include "kit/state/input_settings.h"
#include "platform/machine/bios.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "support/video/window_driver.h"
#include "tests/support/pc_test.h"

namespace testing_support {

// The PC after start-up: the two windows with ANSI on, a local caller, the input defaults, and
// readers for the screen's cells straight from video memory.
class KitScreenTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    kit::DefineWindows();
    kit::SetInputDefaults();
    kit::Caller.PortSpeed = 1;
  }

  static std::uint16_t CellOffset(int row, int column) {
    return static_cast<std::uint16_t>(((row - 1) * 80 + (column - 1)) * 2);
  }
  static char Char(int row, int column) {
    return static_cast<char>(machine::Peek(machine::VideoMemorySegment(), CellOffset(row, column)));
  }
  static int Attr(int row, int column) {
    return machine::Peek(machine::VideoMemorySegment(),
                         static_cast<std::uint16_t>(CellOffset(row, column) + 1));
  }
  // Columns first..last of a screen row.
  static std::string Text(int row, int first = 1, int last = 80) {
    std::string text;
    for (int c = first; c <= last; ++c) text += Char(row, c);
    return text;
  }
  // The row's text without the blanks at its end.
  static std::string Shown(int row) {
    std::string text = Text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static void Cursor(int& row, int& column) {
    int error = 0;
    video::GetCursor(1, row, column, error);
  }
  // A key the sysop typed, as the BIOS holds it.
  static void Type(char c, std::uint8_t scan = 0x1E) {
    machine::PushKey(static_cast<std::uint16_t>(scan << 8 | static_cast<std::uint8_t>(c)));
  }
};

}  // namespace testing_support
