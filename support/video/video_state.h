#pragma once

#include <array>
#include <cstdint>

namespace video {

inline constexpr std::uint8_t kUndefinedTop = 0xFF;  // a window whose top is FFh was never defined
inline constexpr int kParameterSlots = 10;
inline constexpr std::uint8_t kDefaultAttribute = 0x07;
inline constexpr std::uint8_t kEscape = 27;

inline constexpr std::uint8_t kBellBios = 0x00;
inline constexpr std::uint8_t kBellSpeaker = 0x01;

enum class OutputRoutine : std::uint8_t { kPlain, kAnsi };
enum class EscapeState : std::uint8_t { kNormal, kAfterEscape, kInSequence };

// One window: its place on the screen, its cursor (0-based screen coordinates) and the escape
// sequence it is in the middle of, which carries over from one WriteText to the next.
struct WindowRecord {
  OutputRoutine output_routine_ = OutputRoutine::kPlain;
  std::uint16_t page_offset_ = 0;
  std::uint8_t cursor_column_ = 0;
  std::uint8_t cursor_row_ = 0;
  std::uint16_t video_segment_ = 0;
  std::uint16_t cursor_offset_ = 0;
  std::uint16_t retrace_port_ = 0;  // 0: video memory may be touched at any time
  std::uint16_t screen_width_ = 0;
  std::uint8_t page_ = 0;
  std::uint8_t top_ = kUndefinedTop;
  std::uint8_t left_ = 0;
  std::uint8_t bottom_ = 0;
  std::uint8_t right_ = 0;
  std::uint8_t word_wrap_ = 0;
  std::uint8_t attribute_ = kDefaultAttribute;
  std::uint8_t tab_width_ = 8;
  std::array<std::uint16_t, kParameterSlots> escape_parameters_{};
  std::uint16_t saved_cursor_ = 0;  // row in the high byte, column in the low byte
  std::uint8_t parameter_count_ = 0;
  EscapeState escape_state_ = EscapeState::kNormal;

  bool Defined() const { return top_ != kUndefinedTop; }
};

// The adapter as the driver found it, and both windows.
struct DriverState {
  bool segment_known_ = false;
  std::uint16_t video_segment_ = 0;
  bool adapter_probed_ = false;
  bool no_retrace_ = false;
  std::uint8_t bell_mode_ = kBellSpeaker;
  std::array<WindowRecord, 2> windows_{};
};

extern DriverState Driver;

}  // namespace video
