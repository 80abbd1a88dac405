#pragma once

#include <sys/types.h>

#include <string_view>

namespace dos {

// Writes every byte to a host descriptor, retrying interrupted and short writes.
bool WriteAll(int fd, std::string_view bytes);

// The permissions of a new file under the process umask.
mode_t NewFileMode();

}  // namespace dos
