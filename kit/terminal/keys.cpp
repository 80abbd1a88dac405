// Keys from the caller's line and the local keyboard, never waiting.
#include "kit/terminal/keys.h"

#include "kit/state/caller_record.h"
#include "kit/state/input_settings.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/output.h"
#include "platform/dos/keyboard.h"

namespace kit {

// A caller's character read in the same call as a local key is consumed and dropped: the
// sysop's key wins.
std::string GetKey() {
  Input.Answer.clear();
  ReadWaitingKey(Input.Answer);
  std::string local = dos::InKey();
  if (!local.empty()) Input.Answer = local;
  return Input.Answer;
}

std::string RemoteKey() {
  std::string key;
  ReadWaitingKey(key);
  return key;
}

void TakeBackCharacter(std::string& line) {
  if (line.empty()) return;
  line.pop_back();
  LocalWrite("\b \b", 0);
  SendToCaller("\b \b");
}

}  // namespace kit
