#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/files.h"

namespace dos {

// Attribute bits of a directory entry, as DOS has them.
inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeSystem = 0x04;
inline constexpr std::uint8_t kAttributeDirectory = 0x10;
inline constexpr std::uint8_t kAttributeArchive = 0x20;

// What find-first reports of the entry it found.
struct FoundFile {
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
  std::uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  std::uint32_t size = 0;
  std::string name;  // upper case, at most 12 characters
};

// The first entry matching the last component of pattern (* and ? allowed there) whose hidden,
// system and directory bits are all in attributes. Answers kFileNotFound when a plain name is
// missing, kNoMoreFiles when a wildcard matches nothing, kPathNotFound when the directory (or
// its drive) is missing.
DosError FindFirst(std::string_view pattern, std::uint8_t attributes, FoundFile& found);

}  // namespace dos
