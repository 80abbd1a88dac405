/*
 * Judges whether a drop file's bytes can belong to a layout, answering with an empty string when
 * they can and otherwise with a phrase that ShapeProblem sets into the sysop's notice.
 */
#include "kit/drop_files/drop_file_shape.h"

#include "kit/drop_files/pcboard_sys.h"

namespace kit {

namespace {

// Bytes 0-7: "-1", " 0" or "0 " four times, with NUL where a board pads with NUL.
constexpr std::size_t kFlagBytes = 8;
// The explicit length keeps the NUL in the set; without it the view would end before that
// character.
constexpr std::string_view kFlagCharacters("-01 \0", 5);

constexpr std::string_view kNoText(" \r\n\0", 4);

}  // namespace

std::string PcbRecordProblem(std::string_view bytes) {
  if (bytes.size() < kPcbRecordSize)
    return "expected a 128-byte record, found " + std::to_string(bytes.size()) + " bytes";
  if (bytes.substr(0, kFlagBytes).find_first_not_of(kFlagCharacters) != std::string_view::npos)
    return "expected a 128-byte record beginning with four flags (-1 or 0)";
  return "";
}

std::string TextLinesProblem(std::string_view bytes) {
  if (bytes.empty()) return "expected lines of text, found an empty file";
  if (bytes.find_first_not_of(kNoText) == std::string_view::npos)
    return "expected lines of text, found only NUL bytes, blanks and line ends";
  return "";
}

}  // namespace kit
