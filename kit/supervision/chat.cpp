// The sysop's chat with the caller, inside the line input loop.
#include "kit/supervision/chat.h"

#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "kit/state/input_settings.h"
#include "kit/state/output_state.h"
#include "kit/supervision/line_input.h"
#include "kit/supervision/task_report.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/output.h"
#include "kit/terminal/prompts.h"
#include "platform/dos/clock.h"
#include "platform/machine/text_colours.h"

namespace kit {

namespace {

constexpr int kBannerColour = machine::kWhite;
constexpr int kSysopColour = machine::kLightGreen;

std::string ClockMinutes() { return dos::TimeText().substr(0, 5); }

}  // namespace

void StartChat(ChatState& chat, int& max_length) {
  chat.SavedKeyEchoOff = Input.KeyEchoOff;
  Input.KeyEchoOff = 0;
  WriteLineEnds(3);
  PrintInColour("Sysop started chat at " + ClockMinutes(), 0, 1, kBannerColour);
  WriteLineEnds(1);
  const std::string greeting = "Hello, " + Caller.UserName + ". This is " + Caller.SysopName + ". ";
  PrintInColour(greeting, 0, 0, kSysopColour);
  chat.SavedAnswer = Input.Answer;
  Input.Answer = greeting;
  chat.SavedMaxLength = max_length;
  max_length = 0;
  chat.SavedAllowedKeys = Input.AllowedKeys;
  Input.AllowedKeys = Input.AllKeys;
  chat.SavedEchoMask = Input.EchoMask;
  Input.EchoMask.clear();
  chat.ChatMode = true;
  chat.StartSeconds = dos::WholeSecondsSinceMidnight();
  chat.SavedActivity = Task.Activity;
  SetTaskActivity("in chat");
}

void EndChat(ChatState& chat, int& max_length) {
  chat.ChatMode = false;
  WriteLineEnds(3);
  PrintInColour("Sysop ended chat at " + ClockMinutes(), 0, 1, kBannerColour);
  Input.KeyEchoOff = chat.SavedKeyEchoOff;
  Input.Answer.clear();
  WriteLineEnds(2);
  Input.AllowedKeys = chat.SavedAllowedKeys;
  Input.EchoMask = chat.SavedEchoMask;
  max_length = chat.SavedMaxLength;
  CreditChatTime(chat.StartSeconds);
  Input.Answer = chat.SavedAnswer;
  SetTaskActivity(chat.SavedActivity);
}

void ChatWordWrap() {
  const std::size_t blank = Input.Answer.rfind(' ');
  if (blank == std::string::npos) {
    // One word as wide as the line: it breaks where it stands and goes on below.
    Input.Answer.clear();
    WriteLineEnds(1);
    return;
  }
  EraseBackToColumn(static_cast<int>(blank) + 1);
  WriteLineEnds(1);
  Input.Answer.erase(0, blank + 1);
  // The word again as it was typed, in the colours now set: through the coded-text engine an
  // "@" in it would be taken for a code or a macro.
  PrintInColour("", 0, 0, kKeepColour);
  EchoKey(Input.Answer);
}

void ChatKeyColour(bool from_caller) {
  std::string sequence;
  SelectColour(sequence, from_caller ? Input.InputColour : kSysopColour, Output.CurrentBackground);
  SendToCaller(sequence);
}

}  // namespace kit
