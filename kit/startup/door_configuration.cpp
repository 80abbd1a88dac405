#include "kit/startup/door_configuration.h"

#include <vector>

#include "kit/basics/text_edits.h"
#include "kit/state/caller_record.h"
#include "platform/dos/console_io.h"
#include "platform/dos/files.h"
#include "platform/dos/program.h"
#include "platform/machine/text_colours.h"

namespace kit {

namespace {

[[noreturn]] void ConfigurationError(const std::string& text) {
  dos::ConsoleMessage(text, machine::kLightRed);
  dos::EndProgram(0);
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

bool ParseDoorConfiguration(std::string_view bytes, DoorConfiguration& configuration) {
  if (bytes.size() > kMaxConfigurationBytes) bytes = bytes.substr(0, kMaxConfigurationBytes);
  std::vector<std::string> lines = dos::SplitLines(bytes);
  if (lines.size() < 4) return false;
  // A setting cut short would quietly name another file: only the four lines are cut.
  configuration.LaterLines.assign(lines.begin() + 4, lines.end());
  lines.resize(4);
  for (std::string& line : lines)
    if (line.size() > kMaxConfigurationLine) line.resize(kMaxConfigurationLine);
  configuration.DropFilePath = UpperCase(lines[0]);
  configuration.BoardName = lines[1];
  configuration.SysopFirstName = lines[2];
  configuration.SysopLastName = lines[3];
  return true;
}

void ReadDoorConfiguration(const std::string& name) {
  std::string bytes;
  switch (dos::ReadFile(name, bytes, kMaxConfigurationBytes)) {
    case dos::DosError::kNone:
      break;
    case dos::DosError::kFileNotFound:
    case dos::DosError::kPathNotFound:
      // The directory search answers "found" for a path whose folder is missing; the read
      // tells the truth.
      ConfigurationError("Configuration file ( " + name + " ) not found!");
    case dos::DosError::kInvalidDrive: {
      const std::string why = dos::ResolvePath(name).message;
      if (!why.empty()) ConfigurationError(why);
      [[fallthrough]];
    }
    default:
      ConfigurationError("Configuration file ( " + name + " ) could not be read!");
  }
  DoorConfiguration configuration;
  if (!ParseDoorConfiguration(bytes, configuration))
    ConfigurationError("Configuration file ( " + name + " ) has fewer than four lines!");
  Caller.DropFilePath = configuration.DropFilePath;
  Caller.BoardName = configuration.BoardName;
  Caller.SysopFirstName = configuration.SysopFirstName;
  Caller.SysopLastName = configuration.SysopLastName;
}

std::vector<std::string> ReadConfigurationLaterLines(const std::string& name) {
  std::string bytes;
  DoorConfiguration configuration;
  if (name.empty() || name == "LOCAL" ||
      dos::ReadFile(name, bytes, kMaxConfigurationBytes) != dos::DosError::kNone ||
      !ParseDoorConfiguration(bytes, configuration))
    return {};
  return configuration.LaterLines;
}

std::string DropFileTypeFromPath(const std::string& path) {
  // PCBOARD.SYS and a name we do not know both mean the PCB14 layout.
  std::string type = "PCB14";
  if (EndsWith(path, "DOOR.SYS")) type = "DOORSYS";
  if (EndsWith(path, "CALLINFO.BBS")) type = "WILDCAT";
  if (EndsWith(path, "DOOR32.SYS")) type = "DOOR32";
  if (path.find("DORINFO") != std::string::npos) type = "RBBS";
  return type;
}

}  // namespace kit
