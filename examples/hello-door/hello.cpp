// The hello door: greets the caller by name, asks one question, shows the answer in colour and
// hands the caller back to the board.
#include "hello.h"

#include "kit/startup/door_startup.h"
#include "kit/state/exit_state.h"
#include "kit/state/input_settings.h"
#include "kit/state/status_settings.h"
#include "kit/supervision/door_exit.h"
#include "kit/supervision/line_input.h"
#include "kit/terminal/output.h"
#include "kit/terminal/prompts.h"
#include "platform/machine/text_colours.h"

namespace {

constexpr int kLongestAnswer = 60;

// One caller's visit. While InputLine waits the kit keeps the caller's time (the warnings at 5,
// 3 and 1 minutes, the end when it is up), takes the sysop's keys (F10 chat, F5 a shell, F8 back
// to the board) and ends the door when the caller hangs up; every way out goes through
// CloseDoor, which shows the farewell and writes the caller's state back into the drop file.
[[noreturn]] void Visit() {
  kit::DoorStartUp();  // the drop file read into kit::Caller, the caller's line opened
  kit::Status.ProgramName = kHelloDoor.title;
  kit::Status.ProgramVersion = kHelloDoor.version;
  // The farewell, however the caller leaves.
  kit::Exit.ExitColour1 = machine::kLightCyan;
  kit::Exit.ExitLine1 = "Thank you for stopping by, @FIRST@!";
  kit::ClearScreen();
  kit::PrintText("@X0BHello, @X0F@FIRST@@X0B, and welcome to @BOARDNAME@!", 2);
  kit::PrintText("@X0EWhat brings you here today?", 1);
  int longest = kLongestAnswer;
  kit::InputLine("@X0A> ", 0, longest, machine::kLightGreen);
  kit::PrintText("@X0BYou said: @X0D" + kit::Input.Answer, 2);
  kit::CloseDoor();
}

}  // namespace

int main(int argc, char** argv) { return kit::RunDoor(argc, argv, kHelloDoor, Visit); }
