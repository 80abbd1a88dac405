#include "kit/startup/door_startup.h"

#include <cstdint>

#include "kit/basics/file_exists.h"
#include "kit/basics/text_edits.h"
#include "kit/drop_files/drop_file_layouts.h"
#include "kit/startup/command_line.h"
#include "kit/startup/door_configuration.h"
#include "kit/startup/local_log_on.h"
#include "kit/state/caller_record.h"
#include "kit/state/door_settings.h"
#include "kit/state/host_services.h"
#include "kit/state/input_settings.h"
#include "kit/state/output_state.h"
#include "platform/dos/clock.h"
#include "platform/dos/com_lines.h"
#include "platform/dos/console_io.h"
#include "platform/dos/program.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/memory.h"
#include "platform/machine/text_colours.h"
#include "support/dos/dos_helpers.h"
#include "support/serial/serial_driver.h"
#include "support/video/door_windows.h"

namespace kit {

namespace {

[[noreturn]] void UsageError(const char* text) {
  dos::ConsoleMessage(text, machine::kLightRed);
  dos::ConsoleMessage("Example: DOOR DOORCONF.CFG        (for local or remote use)",
                      machine::kYellow);
  dos::ConsoleMessage("         DOOR DOORCONF.CFG LOCAL  (for local mode use)", machine::kYellow);
  dos::EndProgram(0);
}

void ChooseVideoSegment() {
  // The masked bits are compared as one value; anything other than the mono setting counts as
  // colour.
  const std::uint8_t equipment = machine::Peek(machine::kBiosSegment, machine::kBdaEquipment);
  Settings.VideoSegment = (equipment & machine::kEquipVideoMask) == machine::kEquipVideoMono
                              ? machine::kMonoSegment
                              : machine::kColourSegment;
}

// A type whose row has no reader is a run without a board.
bool LocalType(const std::string& type) {
  const DropFileLayout* layout = FindDropFileLayout(type);
  return layout && !layout->read;
}

void CallReader(const CommandKeywords& keywords) {
  const DropFileLayout* layout = FindDropFileLayout(Caller.DropFileType);
  if (!layout) return;
  if (layout->read) {
    layout->read(keywords.IrqOverride, keywords.AddressOverride);
    return;
  }
  // The caller of a local run is the person at the console; without one the questions could
  // never be answered, nor a sysop's visit be led.
  if (dos::ConsoleHeadless()) {
    dos::ConsoleMessage("Local mode needs the sysop's console, but this door has no terminal!",
                        machine::kLightRed);
    dos::EndProgram(0);
  }
  LocalLogOn();
}

// A call the drop file makes local, with no terminal for the person who would answer it: only
// an attached monitor can, and the board's log of the door's standard error is the one place
// the sysop hears of it.
void TellOfHeadlessLocalCall() {
  if (!LocalMode() || LocalType(Caller.DropFileType) || !dos::ConsoleHeadless()) return;
  std::string text = "A local call ( " + Caller.DropFilePath +
                     " ), but the console is headless: " + "nobody here can answer it.";
  if (const std::string problem = dos::ComLineProblem(1); !problem.empty()) text += " " + problem;
  dos::ConsoleMessage(text, machine::kYellow);
}

}  // namespace

void DefineWindows() {
  int error = 0;
  video::DefineDoorWindows(error);
  Output.CurrentWindow = video::kCallerWindow;
}

void SetInputDefaults() {
  Input.InputColour = machine::kLightCyan;
  Input.EchoMask.clear();
  Input.KeyboardTimeout = 300;
  Input.AllowedKeys.clear();
  // Builds a string of all character codes but 0. The counter is an int because an unsigned char
  // would wrap from 255 to 0 and the loop would never end.
  for (int code = 1; code <= 255; ++code) Input.AllowedKeys += static_cast<char>(code);
  Input.AllKeys = Input.AllowedKeys;
}

void DoorStartUp() {
  ChooseVideoSegment();
  DefineWindows();
  Caller.DropFileType = kDefaultDropFileType;

  const CommandLine line = ParseCommandLine(NormaliseCommandLine(dos::CommandTail()));
  const std::string& name = line.ConfigurationName;
  if (name.empty()) UsageError("No configuration file given!");
  if (name == "LOCAL") UsageError("Must still include a configuration file for local mode use!");
  int exists = 0;
  FileExists(name, exists);
  if (exists != -1) {
    dos::ConsoleMessage("Configuration file ( " + name + " ) not found!", machine::kLightRed);
    dos::EndProgram(0);
  }
  ReadDoorConfiguration(name);
  // A path the board gave on the command line serves every node with one configuration; it
  // keeps its case, and only the type test looks at it upper-cased.
  if (!Host.DropFilePath.empty()) Caller.DropFilePath = Host.DropFilePath;

  Caller.DropFileType = DropFileTypeFromPath(UpperCase(Caller.DropFilePath));
  const CommandKeywords& keywords = line.Keywords;
  if (keywords.Ps2) serial::ComUsePs2Ports();
  Settings.LockedRate = keywords.LockedRate;
  if (!keywords.DropFileType.empty()) Caller.DropFileType = keywords.DropFileType;

  int share = 0;
  dos_helpers::ShareInstalled(share);
  Settings.NetworkMode = share == -1 ? 1 : 0;
  if (share == -1) dos_helpers::SetShareRetry(5, 2);
  if (keywords.Network) Settings.NetworkMode = 1;

  SetInputDefaults();
  Caller.CallTime = dos::TimeText().substr(0, 5);
  CallReader(keywords);
  TellOfHeadlessLocalCall();
  Caller.TimeCredit = 0;
}

}  // namespace kit
