#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/video/video_state.h"

namespace video {

// The cell at a 0-based screen position of the window's page, read or written in one access
// (after the retrace wait when the window has a retrace port).
void PutCell(const WindowRecord& window, int row, int column, std::uint8_t character,
             std::uint8_t attribute);
std::uint16_t GetCell(const WindowRecord& window, int row, int column);

// Stores an ordinary character at the cursor and advances, wrapping at the right edge.
void StoreCharacter(WindowRecord& window, std::uint8_t character);

// Stores the leading ordinary characters of text at the cursor as far as they fit before the
// right edge (the character that reaches the edge takes StoreCharacter's wrapping path) and
// returns how many it stored. For a window without retrace waits only.
std::size_t StoreRun(WindowRecord& window, std::string_view text, bool ansi);

// One row down; on the bottom row the window scrolls instead.
void LineFeed(WindowRecord& window);

// Blanks the whole window in its attribute and homes the cursor.
void ClearInside(WindowRecord& window);

// Blanks from the cursor to the right edge; the cursor stays.
void EraseToRightEdge(const WindowRecord& window);

// Puts the cursor at a 0-based screen position, clamped into the window.
void MoveCursorClamped(WindowRecord& window, int row, int column);

// Recomputes the cursor offset and shows the cursor through the BIOS.
void PlaceCursor(WindowRecord& window);

}  // namespace video
