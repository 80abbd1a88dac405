#pragma once

namespace video {

// The door's screen: the caller's window above the sysop's two status rows, both as wide as
// the screen. Rows and columns are 1-based, as DefineWindow takes them.
inline constexpr int kCallerWindow = 1;
inline constexpr int kStatusWindow = 2;
inline constexpr int kScreenColumns = 80;
inline constexpr int kCallerTopRow = 1;
inline constexpr int kCallerBottomRow = 23;
inline constexpr int kStatusTopRow = 24;
inline constexpr int kStatusBottomRow = 25;

// Both windows on page 0, each interpreting ANSI; stops at the first call that fails.
void DefineDoorWindows(int& error);

}  // namespace video
