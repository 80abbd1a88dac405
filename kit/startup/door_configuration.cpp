#include "kit/startup/door_configuration.h"

#include <vector>

#include "kit/basics/text_edits.h"
#include "kit/drop_files/drop_file_layouts.h"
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

// A layout's file name as its row gives it: "*DORINFO*" a text anywhere in the path, "*DOOR.SYS"
// the path's end.
bool Anywhere(std::string_view file_name) { return file_name.ends_with('*'); }

bool Names(std::string_view file_name, std::string_view path) {
  file_name.remove_prefix(1);
  if (!Anywhere(file_name)) return path.ends_with(file_name);
  file_name.remove_suffix(1);
  return path.find(file_name) != std::string_view::npos;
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
  // Every case but kNone ends in ConfigurationError, which does not return, so the parsing below
  // runs only on bytes that were read.
  switch (dos::ReadFile(name, bytes, kMaxConfigurationBytes)) {
    case dos::DosError::kNone:
      break;
    case dos::DosError::kFileNotFound:
    case dos::DosError::kPathNotFound:
      // The directory search answers "found" for a path whose folder is missing; the read
      // tells the truth.
      ConfigurationError("Configuration file ( " + name + " ) not found!");
    case dos::DosError::kInvalidDrive: {
      // An invalid drive has its own wording from ResolvePath; when that is empty, the general
      // message is used.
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
  std::string_view type = kDefaultDropFileType;
  // The names a path ends with first, so that a text anywhere in it comes last and wins.
  for (const bool anywhere : {false, true})
    for (const DropFileLayout& layout : DropFileLayouts())
      if (!layout.file_name.empty() && Anywhere(layout.file_name) == anywhere &&
          Names(layout.file_name, path))
        type = layout.type;
  return std::string(type);
}

}  // namespace kit
