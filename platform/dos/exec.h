#pragma once

#include <cstdint>
#include <string>

namespace dos {

// The command interpreter the environment names in COMSPEC; on this host, when that is not set,
// the user's shell ($SHELL), else /bin/sh.
std::string CommandInterpreter();

// What INT 21h 4B00h does here: runs a host program, with no arguments, interactively on the
// sysop's terminal, and waits until it ends. 0, or the DOS error: 2 when the program is not
// there, 5 when it may not be run or there is no sysop's terminal to run it on (a headless
// console: the caller's line is never a program's terminal), 11 when it is no program.
std::uint16_t RunProgram(const std::string& program);

}  // namespace dos
