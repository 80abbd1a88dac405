// The kit's shared state: one instance of each struct, for the whole run.
#include "kit/kit_state.h"

#include "kit/startup/caller_record.h"
#include "kit/startup/door_settings.h"
#include "kit/startup/host_services.h"
#include "kit/supervision/exit_state.h"
#include "kit/supervision/input_settings.h"
#include "kit/supervision/status_settings.h"
#include "kit/supervision/task_status.h"
#include "kit/supervision/time_state.h"
#include "kit/terminal/last_words.h"
#include "kit/terminal/output_state.h"
#include "kit/terminal/text_utility_state.h"

namespace kit {

CallerRecord Caller;
DoorSettings Settings;
OutputState Output;
TextUtilityState Utility;
InputSettings Input;
ExitState Exit;
TimeState Time;
StatusSettings Status;
TaskState Task;
LastWordsState LastWords;
HostServices Host;

// Puts each struct above back to its default member values. InstallKit registers this function as
// a machine reset, so a new shared struct needs its own line here as well as its definition, or
// what one run left in it would still be there at the next power-on.
void ResetKitState() {
  Caller = {};
  Settings = {};
  Output = {};
  Utility = {};
  Input = {};
  Exit = {};
  Time = {};
  Status = {};
  Task = {};
  LastWords = {};
  Host = {};
}

}  // namespace kit
