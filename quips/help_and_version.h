#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quips {

// What the door prints for `--help` (or `-h`) and for `--version` given as its first argument,
// before it reads anything; nullopt for any other argument, which names the configuration file.
std::optional<std::string> HelpOrVersion(std::string_view first_argument);

}  // namespace quips
