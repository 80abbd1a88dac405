#include "kit/supervision/line_input.h"

#include <algorithm>
#include <string>

#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "kit/state/exit_state.h"
#include "kit/state/input_settings.h"
#include "kit/state/output_state.h"
#include "kit/supervision/chat.h"
#include "kit/supervision/door_exit.h"
#include "kit/supervision/dos_shell.h"
#include "kit/supervision/status_line.h"
#include "kit/supervision/time_warnings.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/last_words.h"
#include "kit/terminal/output.h"
#include "kit/terminal/prompts.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/services.h"
#include "platform/machine/text_colours.h"
#include "support/video/window_driver.h"

namespace kit {

namespace {

constexpr char kBackspace = 8;
constexpr char kDelete = 127;
constexpr char kCarriageReturn = 13;
constexpr char kEscape = 27;

// Scan codes of the sysop's keys.
constexpr char kF3 = 61, kF4 = 62, kF5 = 63, kF7 = 65, kF8 = 66, kF10 = 68, kAltX = 45, kAltN = 49;

// The mode that goes straight into chat and returns when it ends.
constexpr int kChatMode = 5;
// The column at which a chat line wraps.
constexpr int kChatWrapColumn = 79;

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
  // The answer typed before a chat comes back as it was shown: masked or hidden as it was
  // typed, and never read as colour codes or macros.
  PrintInColour("", 0, 0, Input.InputColour);
  for (const char c : Input.Answer) EchoKey(std::string(1, c));
  std::string sequence;
  SelectColour(sequence, Input.InputColour, Output.CurrentBackground);
  LocalSetColour(Input.InputColour, Output.CurrentBackground);
  SendToCaller(sequence);
}

int CursorColumn() {
  int row = 0, column = 0, error = 0;
  video::GetCursor(Output.CurrentWindow, row, column, error);
  return column;
}

// The caller's time and the keyboard inactivity limit: either running out closes the door.
void CheckTimeAndInactivity(long deadline) {
  Caller.MinutesLeft = ComputeMinutesLeft();
  if (Caller.MinutesLeft < 7) TimeWarnings(Caller.MinutesLeft);
  if (SecondsSinceStartDay() >= deadline) {
    StartLastWords();
    PrintInColour("Sorry, but your keyboard time has expired!", 1, 1, machine::kLightRed);
    Exit.CarrierLost = 1;
    CloseDoor();
  }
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
  ChatState chat;
  if (mode == kChatMode) {
    StartChat(chat, max_length);
  } else {
    Input.Answer.clear();
    ShowInputLine(prompt, mode, prompt_colour);
  }

  int shown_clock = 0;  // the minute of the day the status rows show
  int shown_minutes = 0;
  bool first_pass = true;
  for (;;) {
    CheckTimeAndInactivity(deadline);

    if (chat.ChatMode && CursorColumn() == kChatWrapColumn) {
      ChatWordWrap();
      continue;
    }

    // The rows show the clock as "HH:MM": its minute is what they show of it.
    const int clock = CurrentMinuteOfDay();
    if (first_pass || clock != shown_clock || Caller.MinutesLeft != shown_minutes) {
      shown_clock = clock;
      shown_minutes = Caller.MinutesLeft;
      first_pass = false;
      DrawStatusLine();
    }

    // Only the local keyboard gives extended keys and the chat's ESC: a caller's bytes come
    // through RemoteKey one character at a time and are never taken for the sysop's keys.
    std::string key = dos::InKey();
    if (!key.empty() && key[0] == 0) {
      if (key.size() > 1 && key[1] == kF10) {
        if (!chat.ChatMode) StartChat(chat, max_length);
      } else {
        SysopKey(key, deadline);
      }
      continue;
    }
    if (chat.ChatMode && key.size() == 1 && key[0] == kEscape) {
      EndChat(chat, max_length);
      if (mode == kChatMode) return;
      ShowInputLine(prompt, mode, prompt_colour);
      continue;
    }
    const bool from_caller = key.empty();
    if (from_caller) key = RemoteKey();
    if (key.empty()) {
      // Nothing to do until a key, a caller's byte, the keyboard limit or the next minute, when
      // the clock and the minutes left change on the status rows: let the machine sleep.
      dos::Idle(SecondsUntil(std::min(deadline, NextMinuteTurn())));
      continue;
    }

    // Many terminals send DEL for their Backspace key: it erases too, and never enters a line.
    if (key[0] == kBackspace || key[0] == kDelete) {
      TakeBackCharacter(Input.Answer);
      continue;
    }
    if (key[0] == kCarriageReturn) {
      if (!chat.ChatMode) break;
      Input.Answer.clear();
      WriteLineEnds(1);
      continue;
    }
    if (Input.AllowedKeys.find(key[0]) == std::string::npos) continue;
    if (max_length == -1) {
      Input.Answer = key;
      EchoKey(key);
      break;
    }
    if (max_length > 0 && static_cast<int>(Input.Answer.size()) >= max_length) continue;
    Input.Answer += key;
    if (chat.ChatMode) ChatKeyColour(from_caller);
    deadline = NewDeadline();
    EchoKey(key);
  }
  FinishAnswer();
}

std::string WaitForKey() {
  const long deadline = NewDeadline();
  for (;;) {
    CheckTimeAndInactivity(deadline);
    std::string key = GetKey();
    if (!key.empty()) return key;
    // Nothing is shown here: only the keyboard limit and the caller's time fall due.
    dos::Idle(SecondsUntil(std::min(deadline, NextTimeWarningDue())));
  }
}

void EchoKey(const std::string& key) {
  if (Input.KeyEchoOff != 0) return;
  const std::string& shown = Input.EchoMask.empty() ? key : Input.EchoMask;
  LocalWrite(shown, 0);
  SendToCaller(shown);
}

void SysopKey(const std::string& key, long& deadline) {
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
    case kF5:
      DosShell(deadline);
      break;
    case kF7:
      Toggle(Caller.CallerAlarmOn);
      DrawStatusLine();
      break;
    case kF8:
      StartLastWords();
      WriteLineEnds(3);
      PrintInColour("Sysop requested you return to " + Caller.BoardName + "...", 1, 1,
                    machine::kLightRed);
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

}  // namespace kit
