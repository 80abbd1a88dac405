/*
 * Runs one caller's visit: it shows the stored quips, asks one question and may add a typed line
 * to the store. RunQuipsDoor keeps a fixed order, since the prompts and the title frame are built
 * from colours that must be loaded first. The outcome is left in kit::Exit, whose first line
 * changes once a quip is stored.
 */
#include "quips/quips_door.h"

#include <string>

#include "kit/basics/text_edits.h"
#include "kit/startup/door_startup.h"
#include "kit/state/caller_record.h"
#include "kit/state/exit_state.h"
#include "kit/state/input_settings.h"
#include "kit/state/status_settings.h"
#include "kit/supervision/door_exit.h"
#include "kit/supervision/line_input.h"
#include "kit/supervision/task_report.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/output.h"
#include "kit/terminal/prompts.h"
#include "platform/machine/text_colours.h"
#include "quips/colour_settings.h"
#include "quips/install_quips.h"
#include "quips/quip_files.h"
#include "quips/title_frame.h"

namespace quips {

namespace {

// The door's own credit, shown at every way out.
constexpr const char* kCreditLine = "@X0DQuorvane BBS Quips @X051.00";
// With the two quote marks put around it when shown, a full quip takes 79 columns.
constexpr int kQuipLength = 77;

void ShowTitleFrame() {
  const TitleFrame frame = BuildTitleFrame(kit::Caller.BoardName);
  kit::PrintText("", 1);
  kit::PrintText(frame.FrameTop, 1);
  kit::PrintText(frame.FrameTitle, 1);
  kit::PrintText(frame.FrameBottom, 1);
}

// Codes 32 to 255: no control character can enter a quip.
std::string PrintableKeys() {
  std::string keys;
  // The counter is an int because an 8-bit one would wrap at 255 and never end the loop.
  for (int code = 32; code <= 255; ++code) keys += static_cast<char>(code);
  return keys;
}

}  // namespace

[[noreturn]] void RunQuipsDoor() {
  InstallQuips();
  kit::DoorStartUp();
  kit::Status.ProgramName = kProgramName;
  kit::Status.ProgramVersion = kProgramVersion;
  kit::ClearScreen();
  kit::Exit.ExitColour1 = machine::kMagenta;
  kit::Exit.ExitColour2 = machine::kCyan;
  kit::Exit.ExitLine2.clear();
  kit::Input.InputColour = machine::kWhite;

  LoadColourSettings();
  EnsureQuipFiles();
  // ReadQuips leaves the list as it was when a file cannot be read, so this reset makes the count
  // 0 then.
  Quips = {};
  kit::ClearScreen();

  const std::string add_prompt = Colours.TextColour + "Do you want to add a line?" +
                                 Colours.AccentColour + " [" + Colours.TextColour + "N" +
                                 Colours.AccentColour + "]" + Colours.TextColour + ":";
  const std::string enter_prompt = Colours.TextColour + "Enter your quip now!";
  const std::string added_line = std::string("@X09Your Quip has been added!  ") + kCreditLine;
  // Set before the question, so the credit stands alone unless a quip is stored below.
  kit::Exit.ExitLine1 = kCreditLine;

  ShowTitleFrame();
  ReadQuips();
  kit::PrintText("", 1);
  kit::PrintText(add_prompt, 0);

  kit::SetTaskActivity("at the question");
  const std::string key = kit::WaitForKey();
  kit::PrintText(Colours.TextColour + key, 1);
  // Either case of Y goes on; any other key counts as the N shown in brackets.
  if (kit::UpperCase(key) == "Y") {
    kit::PrintText("", 1);
    kit::PrintText(enter_prompt, 1);
    kit::Input.AllowedKeys = PrintableKeys();
    int max_length = kQuipLength;
    kit::SetTaskActivity("typing a quip");
    kit::InputLine(Colours.AccentColour + ">" + Colours.TextColour, 0, max_length, machine::kWhite);
    // An answer of nothing but blanks ends up empty here and is not stored.
    const std::string quip = kit::WithoutTrailingBlanks(kit::Input.Answer);
    // The caller is only told the quip was added when both files took it.
    if (!quip.empty() && StoreNewQuip(quip, kit::Caller.UserName)) {
      kit::Exit.ExitLine1 = added_line;
    }
  }
  kit::PrintText("", 1);
  kit::CloseDoor();
}

}  // namespace quips
