#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// What a drop file must look like before a reader takes the caller from it or a write-back
// writes into it. A file of another layout, or one that holds nothing, is left as it is. Each
// layout's header gives its check and its shape, beside its reader.
struct DropFileShape {
  const char* layout;  // the layout's file name, for the sysop: "PCBOARD.SYS"
  // Empty when the bytes have the layout's shape, else what was expected and where.
  std::string (*problem)(std::string_view bytes);
};

// Each check looks at the lines whose form the layout fixes and that every board was seen to
// keep: enough for a file of another layout, or bytes that are no drop file, to fail, and no
// more, so that a board's quirks (NUL padding, a port with or without its colon, a rate line of
// the rate alone) and the kit's own write-back pass. A file with fewer lines than the layout
// has is refused: what its missing lines would hold is nowhere.

// The checks of a text layout's lines (numbered from 1), in order; after the first that fails
// the rest do nothing, so problem says what failed first:
//   LineChecks(bytes).Count(12).Port(4, "COM1").Numbers({10, 11, 12}).problem
class LineChecks {
 public:
  explicit LineChecks(std::string_view bytes);

  // The file has at least this many lines.
  LineChecks& Count(std::size_t needed);
  // "COM" in any case, the port's digits, and a colon or none.
  LineChecks& Port(std::size_t number, const char* example);
  // Each line's value is a decimal number as the readers take one.
  LineChecks& Numbers(std::initializer_list<std::size_t> numbers);
  // The line's value is one of the words, exactly.
  LineChecks& OneOf(std::size_t number, std::initializer_list<std::string_view> words,
                    const char* what);
  // The line begins with a digit (no blank before it).
  LineChecks& BeginsWithDigit(std::size_t number, const char* what);

  std::string problem;

 private:
  std::string Value(std::size_t number) const;
  LineChecks& Holds(std::size_t number, bool holds, const std::string& what);

  std::vector<std::string> lines_;
};

}  // namespace kit
