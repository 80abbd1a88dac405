#include "kit/drop_files/write_back.h"

#include "kit/drop_files/call_info.h"
#include "kit/drop_files/door_sys.h"
#include "kit/drop_files/dor_info.h"
#include "kit/drop_files/pcboard_sys.h"
#include "kit/state/caller_record.h"

namespace kit {

void WriteBackDropFile() {
  const std::string& type = Caller.DropFileType;
  if (type == "PCB145" || type == "PCB14") {
    WriteBackPcb14();
  } else if (type.substr(0, 5) == "PCB12") {
    WriteBackPcb12();
  } else if (type == "DOORSYS") {
    RewriteDoorSys();
  } else if (type == "WILDCAT") {
    RewriteCallInfo();
  } else if (type == "RBBS") {
    RewriteDorInfo();
  }
  // LOCAL and LOCAL2: no board to hand anything back to. DOOR32: boards never read it back.
}

}  // namespace kit
