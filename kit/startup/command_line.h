#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// What the keywords after the configuration file name ask for.
struct CommandKeywords {
  std::string IrqOverride;      // the whole "IRQ=" token, or empty
  std::string AddressOverride;  // the whole "ADDR=&H" token, or empty
  bool Ps2 = false;
  std::int32_t LockedRate = 0;
  std::string DropFileType;  // the type of the last layout keyword found, empty when none was
  bool Network = false;
  std::string Rest;  // what no keyword took, trimmed
};

struct CommandLine {
  std::string ConfigurationName;  // the first word; empty when the line is empty
  CommandKeywords Keywords;
};

// The command tail as start-up works on it: leading blanks skipped, cut at the first CR,
// a-z upper-cased.
std::string NormaliseCommandLine(std::string_view tail);

// Splits a normalised command line into the configuration file name and the keywords.
// Keywords are found anywhere in the text, in a fixed order, each removed once found.
CommandLine ParseCommandLine(std::string_view normalised);

}  // namespace kit
