#include "kit/drop_files/drop_file_io.h"

#include "kit/basics/file_exists.h"
#include "kit/drop_files/drop_file_fields.h"
#include "kit/drop_files/drop_file_layouts.h"
#include "kit/state/caller_record.h"
#include "kit/terminal/output.h"
#include "platform/dos/files.h"
#include "platform/dos/program.h"
#include "platform/machine/machine.h"

namespace kit {

namespace {

// A refused link says so in place of the plain failure.
void FileFailed(const std::string& failure) {
  const std::string refused = dos::ResolvePath(Caller.DropFilePath).message;
  LocalNotice(refused.empty() ? failure + " ( " + Caller.DropFilePath + " )!" : refused);
}

void WriteBackFailed() { FileFailed("Could not write back"); }

// The file read whole, with one byte over the limit to tell a file too big from one that just
// fits.
dos::DosError ReadWhole(std::string& bytes) {
  return dos::ReadFile(Caller.DropFilePath, bytes, dos::kMaxReadBytes + 1);
}

// The board's file as the reader found it: a board may remove the file while the door is still
// ending (one that empties its node folder at log-off), and the file made anew then must
// still hold the board's own lines, not empty ones.
std::string file_as_read;

void ForgetFileAsRead() { file_as_read.clear(); }

// "a PCBOARD.SYS ( path ): expected ..., found ...!" for a file without the layout's shape;
// empty when it has it.
std::string ShapeProblem(const DropFileShape& shape, const std::string& bytes) {
  const std::string problem =
      bytes.size() > dos::kMaxReadBytes
          ? "expected at most " + std::to_string(dos::kMaxReadBytes) + " bytes, found more"
          : shape.problem(bytes);
  if (problem.empty()) return "";
  return "a " + std::string(shape.layout) + " ( " + Caller.DropFilePath + " ): " + problem + "!";
}

}  // namespace

std::string ReadDropFileOrEnd(const DropFileShape& shape) {
  const std::string& path = Caller.DropFilePath;
  int exists = 0;
  FileExists(path, exists);
  std::string bytes;
  const dos::DosError error = exists == -1 ? ReadWhole(bytes) : dos::DosError::kFileNotFound;
  machine::RegisterReset(ForgetFileAsRead);
  switch (error) {
    case dos::DosError::kNone: {
      const std::string problem = ShapeProblem(shape, bytes);
      if (problem.empty()) {
        if (WrittenBackAtExit(shape)) dos::RemoveReplaceLeftovers(path);
        file_as_read = bytes;
        return bytes;
      }
      LocalNotice("Not " + problem);
      break;
    }
    case dos::DosError::kFileNotFound:
    case dos::DosError::kPathNotFound:
      LocalNotice("Could not find ( " + path + " )!");
      break;
    case dos::DosError::kInvalidDrive:
      LocalNotice("Could not find ( " + path + " )!");
      LocalNotice(dos::ResolvePath(path).message);
      break;
    default:  // found but not readable: a directory in its place, no permission, a refused link
      FileFailed("Could not read");
      break;
  }
  dos::EndProgram(0);
}

bool ReadDropFileForWriteBack(const DropFileShape& shape, std::string& bytes) {
  const dos::DosError error = ReadWhole(bytes);
  if (error == dos::DosError::kFileNotFound) {
    bytes = file_as_read;
    return true;
  }
  if (error == dos::DosError::kPathNotFound) {
    // The board removed the node's folder with the file: it is done with both.
    LocalNotice("Not written back: the folder of ( " + Caller.DropFilePath + " ) is gone.");
    return false;
  }
  if (error != dos::DosError::kNone) {
    WriteBackFailed();
    return false;
  }
  const std::string problem = ShapeProblem(shape, bytes);
  if (problem.empty()) return true;
  LocalNotice("Not written back, not " + problem);
  return false;
}

void ReplaceDropFile(std::string_view bytes) {
  if (dos::ReplaceFile(Caller.DropFilePath, bytes) != dos::DosError::kNone) WriteBackFailed();
}

}  // namespace kit
