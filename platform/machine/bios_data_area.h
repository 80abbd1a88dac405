#pragma once

#include <cstdint>

namespace machine {

// Offsets in segment 0040h.
inline constexpr std::uint16_t kBiosSegment = 0x0040;
inline constexpr std::uint16_t kBdaComBase = 0x00;    // four words: COM1-COM4 base addresses
inline constexpr std::uint16_t kBdaEquipment = 0x10;  // equipment word
inline constexpr std::uint16_t kBdaKeyboardFlags = 0x17;
inline constexpr std::uint16_t kBdaScreenColumns = 0x4A;
inline constexpr std::uint16_t kBdaCursorPositions = 0x50;  // eight words, column low, row high
inline constexpr std::uint16_t kBdaCursorShape = 0x60;
inline constexpr std::uint16_t kBdaActivePage = 0x62;
inline constexpr std::uint16_t kBdaCrtPort = 0x63;

// Equipment word bits 4-5: initial video mode. 11b is the 80-column monochrome adapter.
inline constexpr std::uint16_t kEquipVideoMask = 0x30;
inline constexpr std::uint16_t kEquipVideoMono = 0x30;
inline constexpr std::uint16_t kEquipVideoColour80 = 0x20;

inline constexpr std::uint16_t kColourSegment = 0xB800;
inline constexpr std::uint16_t kMonoSegment = 0xB000;
inline constexpr std::uint16_t kColourCrtPort = 0x3D4;
inline constexpr std::uint16_t kMonoCrtPort = 0x3B4;

inline constexpr std::uint16_t kComBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

}  // namespace machine
