#pragma once

#include <string>

namespace kit {

// What start-up needs from the machine it runs on beyond DOS: the kit's entry (RunDoor) fills it
// in before the door starts. Unset hooks answer as a machine with no lines of its own to offer.
struct HostServices {
  // The drop file's path when the board gave it outside the door configuration; it then takes
  // the place of the configuration's first line. Empty: the configuration's.
  std::string DropFilePath;
  // Whether a line setting stands behind COM port com; such a setting wins over a line the
  // drop file hands over.
  bool (*LineSet)(int com) = nullptr;
  // Makes the descriptor the board left open in the door COM port com's line: a terminal when
  // serial, else a socket, speaking telnet when telnet says so (the sysop's settings may still
  // say it carries none). False with error empty when the descriptor is not open; false with
  // error saying why when it cannot be the line.
  bool (*AttachInheritedLine)(int com, int descriptor, bool serial, bool telnet,
                              std::string& error) = nullptr;
  // Whether the line behind COM port com is a serial device, whose rate is the modem's and so
  // must be one the driver knows. Unset: every line counts as a serial device.
  bool (*LineIsSerialDevice)(int com) = nullptr;
};

extern HostServices Host;

}  // namespace kit
