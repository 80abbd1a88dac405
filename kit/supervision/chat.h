#pragma once

#include <string>

namespace kit {

// One InputLine call's chat: whether it is on, and what its start set aside so that its end
// can put the call back as it was.
struct ChatState {
  bool ChatMode = false;
  int SavedKeyEchoOff = 0;
  std::string SavedAnswer;
  int SavedMaxLength = 0;
  std::string SavedAllowedKeys;
  std::string SavedEchoMask;
  std::string SavedActivity;
  long StartSeconds = 0;  // whole seconds since midnight
};

// Banner and greeting; every key allowed, no length limit, every key shown.
void StartChat(ChatState& chat, int& max_length);
// Banner, the call's values back, the chat's whole minutes given back to the caller.
void EndChat(ChatState& chat, int& max_length);
// A chat line that reached column 79 goes on at the start of the next one.
void ChatWordWrap();
// Colours the next key for the side that typed it: the caller in InputColour, the sysop in light
// green.
void ChatKeyColour(bool from_caller);

}  // namespace kit
