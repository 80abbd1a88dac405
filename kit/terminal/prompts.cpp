// Line ends and clearing the caller window.
#include "kit/terminal/prompts.h"

#include "kit/state/caller_record.h"
#include "kit/state/output_state.h"
#include "kit/state/supervision_hooks.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/output.h"
#include "support/video/door_windows.h"
#include "support/video/window_driver.h"

namespace kit {

void WriteLineEnds(int count) {
  for (int i = 0; i < count; ++i) {
    LocalWrite("", 1);
    SendToCaller("\r\n");
  }
}

void ClearScreen() {
  Output.CurrentWindow = video::kCallerWindow;
  // Sets the local attribute again; the caller gets no colour sequence, only the form feed.
  std::string sequence;
  SelectColour(sequence, Output.CurrentForeground, Output.CurrentBackground);
  int error = 0;
  video::ClearWindow(video::kCallerWindow, error);
  if (!LocalMode()) SendToCaller("\f");
  Supervision.RefreshStatus();
}

}  // namespace kit
