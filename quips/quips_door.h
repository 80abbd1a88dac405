#pragma once

namespace quips {

// The whole visit of one caller; ends the program through the kit's door exit.
[[noreturn]] void RunQuipsDoor();

}  // namespace quips
