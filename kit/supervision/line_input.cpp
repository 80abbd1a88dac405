#include "kit/supervision/line_input.h"

#include <string>

#include "kit/startup/caller_record.h"
#include "kit/supervision/connection.h"
#include "kit/supervision/exit_state.h"
#include "kit/supervision/input_settings.h"
#include "kit/supervision/status_line.h"
#include "kit/supervision/time_accounting.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/output.h"
#include "kit/terminal/output_state.h"
#include "kit/terminal/prompts.h"
#include "platform/dos/clock.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/services.h"

namespace kit {

namespace {

constexpr char kBackspace = 8;
constexpr char kCarriageReturn = 13;

// Scan codes of the sysop's keys.
constexpr char kF3 = 61, kF4 = 62, kF7 = 65, kF8 = 66, kAltX = 45, kAltN = 49;

// Only a flag that holds exactly on or off changes.
void Toggle(int& flag) {
  if (flag == -1) {
    flag = 0;
  } else if (flag == 0) {
    flag = -1;
  }
}

long NewDeadline() { return SecondsSinceStartDay() + Input.KeyboardTimeout; }

void ShowInputLine(const std::string& prompt, int mode, int prompt_colour) {
  PrintInColour(prompt, 0, 0, prompt_colour);
  if (mode > 0) WriteLineEnds(mode);
  PrintInColour(Input.Answer, 0, 0, Input.InputColour);
  std::string sequence;
  SelectColour(sequence, Input.InputColour, Output.CurrentBackground);
  LocalSetColour(Input.InputColour, Output.CurrentBackground);
  SendToCaller(sequence);
}

void FinishAnswer() {
  if (Input.SkipNextNewline == 0) {
    WriteLineEnds(1);
  } else {
    Input.SkipNextNewline = 0;
  }
}

}  // namespace

void InputLine(const std::string& prompt, int mode, int& max_length, int prompt_colour) {
  // The deadline counts on past midnight, so it neither expires at once nor waits a day.
  long deadline = NewDeadline();
  Input.Answer.clear();
  ShowInputLine(prompt, mode, prompt_colour);

  std::string shown_clock;
  int shown_minutes = 0;
  bool first_pass = true;
  for (;;) {
    Caller.MinutesLeft = ComputeMinutesLeft();
    if (Caller.MinutesLeft < 7) TimeWarnings(Caller.MinutesLeft);

    if (SecondsSinceStartDay() >= deadline) {
      PrintInColour("Sorry, but your keyboard time has expired!", 1, 1, 12);
      Exit.CarrierLost = 1;
      CloseDoor();
    }

    const std::string clock = dos::TimeText().substr(0, 5);
    if (first_pass || clock != shown_clock || Caller.MinutesLeft != shown_minutes) {
      shown_clock = clock;
      shown_minutes = Caller.MinutesLeft;
      first_pass = false;
      DrawStatusLine();
    }

    std::string key = dos::InKey();
    if (!key.empty() && key[0] == 0) {
      SysopKey(key, deadline);
      continue;
    }
    if (key.empty()) key = RemoteKey();
    if (key.empty()) {
      // Nothing to do until a key, a caller byte or the next second: let the machine sleep.
      dos::Idle();
      continue;
    }

    if (key[0] == kBackspace) {
      TakeBackCharacter(Input.Answer);
      continue;
    }
    if (key[0] == kCarriageReturn) break;
    if (Input.AllowedKeys.find(key[0]) == std::string::npos) continue;
    if (max_length == -1) {
      Input.Answer = key;
      EchoKey(key);
      break;
    }
    if (max_length > 0 && static_cast<int>(Input.Answer.size()) >= max_length) continue;
    Input.Answer += key;
    deadline = NewDeadline();
    EchoKey(key);
  }
  FinishAnswer();
}

void EchoKey(const std::string& key) {
  if (Input.KeyEchoOff != 0) return;
  const std::string& shown = Input.EchoMask.empty() ? key : Input.EchoMask;
  LocalWrite(shown, 0);
  SendToCaller(shown);
}

void SysopKey(const std::string& key, long& /*deadline: renewed by the DOS shell*/) {
  if (key.size() < 2) return;
  switch (key[1]) {
    case kF3:
      Toggle(Caller.PrinterOn);
      DrawStatusLine();
      break;
    case kF4:
      Toggle(Caller.PageBellOn);
      DrawStatusLine();
      break;
    case kF7:
      Toggle(Caller.CallerAlarmOn);
      DrawStatusLine();
      break;
    case kF8:
      WriteLineEnds(3);
      PrintInColour("Sysop requested you return to " + Caller.BoardName + "...", 1, 1, 12);
      Exit.CarrierLost = 1;
      CloseDoor();
    case kAltX:
      Toggle(Caller.ExitToDos);
      Caller.SysopNext = 0;
      DrawStatusLine();
      break;
    case kAltN:
      Toggle(Caller.SysopNext);
      Caller.ExitToDos = 0;
      DrawStatusLine();
      break;
    default:
      break;  // every other extended key is ignored
  }
}

void Bell() {
  if (Caller.PageBellOn == -1) LocalWrite(std::string(1, '\a'), 0);
  SendToCaller(std::string(1, '\a'));
}

}  // namespace kit
