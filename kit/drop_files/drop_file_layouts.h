#pragma once

#include <span>
#include <string>
#include <string_view>

#include "kit/drop_files/drop_file_shape.h"

namespace kit {

// A reader fills the caller record from the drop file and, unless the call is local, opens the
// caller's port with the command line's IRQ= and ADDR=&H tokens. It ends the door on a file that
// is missing or of another shape.
using DropFileReader = void (*)(const std::string& irq_override,
                                const std::string& address_override);

// One drop-file type: how start-up chooses it, what fills the caller record, the shape the file
// must have and what goes back into it at exit.
struct DropFileLayout {
  std::string_view type;     // the caller record's DropFileType
  std::string_view keyword;  // the command-line keyword that chooses it; empty for none
  // The path that implies it when no keyword chose a type, upper-cased: "*DOOR.SYS" a path that
  // ends so, "*DORINFO*" one that holds the text anywhere; empty for none.
  std::string_view file_name;
  const DropFileShape* shape;  // nullptr: no drop file
  DropFileReader read;         // nullptr: a run without a board, which the local log-on serves
  void (*write_back)();        // nullptr: nothing goes back
};

// Every type, in the order start-up looks for their keywords on the command line: of two
// keywords given, the later row's wins wherever each stands. Of the file-name rules, a text
// anywhere in the path outranks a name the path ends with (C:\DORINFO\DOOR.SYS is a
// DORINFOn.DEF), and among rules of one kind the later row's wins.
std::span<const DropFileLayout> DropFileLayouts();

// The type start-up begins with, and keeps for a path no row's rule names.
inline constexpr std::string_view kDefaultDropFileType = "PCB14";

// The row of a type; nullptr for a type no row has.
const DropFileLayout* FindDropFileLayout(std::string_view type);

// Whether a file of this shape is written back at exit, under any type whose file it is.
bool WrittenBackAtExit(const DropFileShape& shape);

}  // namespace kit
