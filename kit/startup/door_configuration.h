#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The four lines of the door configuration file, and the lines after them, where the sysop puts
// the host's settings (the program reads those before the kit starts).
struct DoorConfiguration {
  std::string DropFilePath;  // upper-cased
  std::string BoardName;
  std::string SysopFirstName;
  std::string SysopLastName;
  std::vector<std::string> LaterLines;  // whole, as read
};

// How much of the file start-up reads, and how much of a line it keeps: a door configuration
// is four short lines, so anything larger is not one and must not flood the screen or memory.
inline constexpr std::size_t kMaxConfigurationBytes = 64 * 1024;
inline constexpr std::size_t kMaxConfigurationLine = 255;

// Takes the first four lines of the file's bytes (lines beyond kMaxConfigurationLine bytes
// are cut there) and the lines after them; false when the file has fewer than four.
bool ParseDoorConfiguration(std::string_view bytes, DoorConfiguration& configuration);

// Reads the named file into the caller record; on any failure shows why in light red and
// ends the program.
void ReadDoorConfiguration(const std::string& name);

// The lines after the fourth of the configuration file start-up will read under that name:
// none when it reads none (no name, or LOCAL) or cannot (start-up then says why).
std::vector<std::string> ReadConfigurationLaterLines(const std::string& name);

// The drop-file type the drop file's path (upper-cased) implies by the layouts' file-name rules:
// kDefaultDropFileType when it names none.
std::string DropFileTypeFromPath(const std::string& path);

}  // namespace kit
