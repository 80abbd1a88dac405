#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "support/video/door_windows.h"
#include "support/video/window_driver.h"

namespace video_testing {

// A powered-on PC with the driver as at program start (a power-on resets the driver once it
// was used). Only the machine and the driver: this folder links nothing else.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { machine::PowerOn(); }

  // The windows as the door's start-up defines them.
  static void DefineDoorWindows() {
    int error = 99;
    video::DefineDoorWindows(error);
    ASSERT_EQ(error, video::kOk);
  }

  static void Write(int window, std::string_view text) {
    int error = 99;
    video::WriteText(window, text, error);
    ASSERT_EQ(error, video::kOk);
  }

  static std::pair<int, int> CursorOf(int window) {
    int row = 0, column = 0, error = 99;
    video::GetCursor(window, row, column, error);
    EXPECT_EQ(error, video::kOk);
    return {row, column};
  }

  // Cells by 1-based screen position on page 0 of the adapter's memory.
  static std::uint16_t CellAt(int row, int column, int page = 0,
                              std::uint16_t segment = machine::VideoMemorySegment()) {
    const auto offset = static_cast<std::uint16_t>(4096 * page + 2 * ((row - 1) * 80 + column - 1));
    return static_cast<std::uint16_t>(machine::Peek(segment, offset) |
                                      machine::Peek(segment, offset + 1) << 8);
  }
  static std::uint8_t AttributeAt(int row, int column) { return CellAt(row, column) >> 8; }

  // Every cell of screen rows first_row..last_row.
  static std::vector<std::uint16_t> Snapshot(int first_row, int last_row) {
    std::vector<std::uint16_t> cells;
    for (int row = first_row; row <= last_row; ++row)
      for (int column = 1; column <= 80; ++column) cells.push_back(CellAt(row, column));
    return cells;
  }

  // The characters of a screen row, trailing blanks dropped.
  static std::string RowText(int row, int first = 1, int last = 80) {
    std::string text;
    for (int column = first; column <= last; ++column)
      text += static_cast<char>(CellAt(row, column) & 0xFF);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // The attributes of count cells from a column, as "07 0C ...".
  static std::string Attributes(int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", AttributeAt(row, column + i));
      if (i) text += ' ';
      text += hex;
    }
    return text;
  }
};

}  // namespace video_testing
