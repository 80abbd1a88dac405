#include "kit/basics/file_exists.h"

#include "support/dos/dos_helpers.h"

namespace kit {

void FileExists(const std::string& name, int& result) {
  std::string work_buffer(45, ' ');
  int answer = 0;
  dos_helpers::DosFindFirst(name + '\0', 63, work_buffer, answer);
  result = answer == 2 || answer == 18 ? 0 : -1;
}

}  // namespace kit
