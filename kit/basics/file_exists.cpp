/*
 * Turns the answer code of a DOS find-first search for a name into the kit's -1 or 0.
 */
#include "kit/basics/file_exists.h"

#include <cstdint>

#include "support/dos/dos_helpers.h"

namespace kit {

void FileExists(const std::string& name, int& result) {
  constexpr std::uint8_t kAnyAttribute = 63;
  std::string work_buffer(45, ' ');
  int answer = 0;
  dos_helpers::DosFindFirst(name + '\0', kAnyAttribute, work_buffer, answer);
  // Any other answer gives -1, so an error code such as 3 counts as present too.
  result = answer == 2 || answer == 18 ? 0 : -1;
}

}  // namespace kit
