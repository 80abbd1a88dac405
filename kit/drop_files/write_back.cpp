/*
 * Saves through the layout matching Caller.DropFileType; an unknown type or one without write_back
 * changes nothing.
 */
#include "kit/drop_files/write_back.h"

#include "kit/drop_files/drop_file_layouts.h"
#include "kit/state/caller_record.h"

namespace kit {

void WriteBackDropFile() {
  const DropFileLayout* layout = FindDropFileLayout(Caller.DropFileType);
  if (layout && layout->write_back) layout->write_back();
}

}  // namespace kit
