#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/entry/door_entry.h"

namespace kit {

// What the door prints for `--help` (or `-h`) and for `--version` given as its first argument,
// before it reads anything; nullopt for any other argument, which names the configuration file.
// The help is the door's usage and `about`, the kit's part (the configuration file, the
// keywords, the settings and the lines every door on the kit takes), then the door's `closing`.
std::optional<std::string> HelpOrVersion(const DoorIdentity& door, std::string_view argument);

// What NAME-monitor prints for `--help`, and on standard error for a wrong argument.
std::string MonitorUsage(const DoorIdentity& door);

// Why `name` cannot name a door (the host makes files and folders after it), in one line for the
// door's author; empty when it can.
std::string DoorNameProblem(std::string_view name);

}  // namespace kit
