#pragma once

namespace quips {

// The door's name and version, as the status rows and `quips --version` show them.
inline constexpr char kProgramName[] = "Quorvane BBS Quips";
inline constexpr char kProgramVersion[] = "1.00";

// The whole visit of one caller; ends the program through the kit's door exit.
[[noreturn]] void RunQuipsDoor();

}  // namespace quips
