// The kit's shared state: one instance of each struct, for the whole run.
#include "kit/state/kit_state.h"

#include "kit/state/caller_record.h"
#include "kit/state/door_settings.h"
#include "kit/state/exit_state.h"
#include "kit/state/host_services.h"
#include "kit/state/input_settings.h"
#include "kit/state/last_words_state.h"
#include "kit/state/output_state.h"
#include "kit/state/status_settings.h"
#include "kit/state/supervision_hooks.h"
#include "kit/state/task_state.h"
#include "kit/state/text_utility_state.h"
#include "kit/state/time_state.h"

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
SupervisionHooks Supervision;

// Supervision stays as installed: it is how the kit's layers are wired, not state of a run.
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
