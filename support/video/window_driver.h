#pragma once

#include <cstdint>
#include <string_view>

namespace video {

// Error results.
inline constexpr int kOk = 0;
inline constexpr int kBadWindow = -1;
inline constexpr int kBadPage = -10;
inline constexpr int kWindowUndefined = -11;

// Rows and columns are 1-based screen coordinates; every operation reports through error.
void DefineWindow(int window, int page, int top, int left, int bottom, int right, int& error);
void EnableAnsi(int window, int& error);
void WriteText(int window, std::string_view text, int& error);
void GetCursor(int window, int& row, int& column, int& error);
void SetCursor(int window, int row, int column, int& error);
void ClearWindow(int window, int& error);
void SetAttribute(int window, int attribute, int& error);

// Operations the door itself never calls.
void DisableAnsi(int window, int& error);
void SetWordWrap(int window, int word_wrap, int& error);
void SetTabWidth(int window, int width, int& error);
void SetBellMode(int mode);  // 1 two-tone speaker beep, 0 BIOS teletype bell, 0xFF silent
void OverrideVideoSegment(std::uint16_t segment);

// Back to the state before any window was defined (both windows undefined, segment undetermined).
// Every power-on after the driver's first use runs it.
void ResetVideoDriver();

}  // namespace video
