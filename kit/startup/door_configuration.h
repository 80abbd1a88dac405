#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// The four lines of the door configuration file.
struct DoorConfiguration {
  std::string DropFilePath;  // upper-cased
  std::string BoardName;
  std::string SysopFirstName;
  std::string SysopLastName;
};

// How much of the file start-up reads, and how much of a line it keeps: a door configuration
// is four short lines, so anything larger is not one and must not flood the screen or memory.
inline constexpr std::size_t kMaxConfigurationBytes = 64 * 1024;
inline constexpr std::size_t kMaxConfigurationLine = 255;

// Takes the first four lines of the file's bytes (lines beyond kMaxConfigurationLine bytes
// are cut there, lines after the fourth ignored); false when the file has fewer than four.
bool ParseDoorConfiguration(std::string_view bytes, DoorConfiguration& configuration);

// Reads the named file into the caller record; on any failure shows why in light red and
// ends the program.
void ReadDoorConfiguration(const std::string& name);

// The drop-file type the drop file's path implies: "PCB14" when it names none we know.
std::string DropFileTypeFromPath(const std::string& path);

}  // namespace kit
