#pragma once

namespace machine {

// The sixteen colours of a text-mode attribute, by the number the adapter gives each: a
// foreground takes any of them, a background the first eight.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

// Added to a foreground colour: the same colour blinking.
inline constexpr int kBlinking = 16;

// The adapter numbers its first eight colours blue first, ANSI terminals red first: the orders
// differ by blue and red, and cyan and brown, trading places, so one swap turns either number
// into the other.
inline constexpr int kColourOrderSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int AnsiColourOf(int pc_colour) { return kColourOrderSwap[pc_colour]; }
constexpr int PcColourOf(int ansi_colour) { return kColourOrderSwap[ansi_colour]; }

}  // namespace machine
