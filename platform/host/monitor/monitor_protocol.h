#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/bios.h"

namespace host {

// What passes between a running door and the sysop's monitor on the door's monitor socket.
// The monitor speaks first, with one request byte. Every message of the door starts with its
// kind; numbers of two bytes go low byte first.

inline constexpr int kMonitorCells = 80 * 25;
using MonitorCells = std::array<std::uint16_t, kMonitorCells>;  // character, attribute << 8

// The monitor's requests.
inline constexpr std::uint8_t kAskStatus = 'L';  // the door answers with its status and closes
inline constexpr std::uint8_t kAskAttach = 'A';  // the door sends its screen and takes keys
// From an attached monitor: this byte, then a PC key (character, scan code).
inline constexpr std::uint8_t kKeyRecord = 'K';

// The door's messages.
inline constexpr std::uint8_t kStatusReply =
    'S';                                         // node, caller, minutes left, activity: tabs, '\n'
inline constexpr std::uint8_t kRefusal = 'R';    // a line of text to '\n'; the door closes
inline constexpr std::uint8_t kAttached = 'M';   // one byte: 1 on a monochrome adapter
inline constexpr std::uint8_t kCellRun = 'C';    // first cell, count, then the cells
inline constexpr std::uint8_t kCursorAt = 'P';   // row, column, 1 when the cursor shows
inline constexpr std::uint8_t kFrameDone = 'U';  // what came before is the whole screen now
inline constexpr std::uint8_t kDoorEnded = 'E';  // the last frame has been sent

// What the door reports about itself for a monitor's list of running doors.
struct DoorStatus {
  int node = 0;
  std::string caller;  // code page 437
  int minutes_left = 0;
  std::string activity;
};

std::string EncodeStatusReply(const DoorStatus& status);
// The fields of a status reply's text (after its kind, before its line end); false when it
// does not have them.
bool ParseStatusFields(std::string_view text, DoorStatus& status);

// The door's side of a monitor's input: the request first, then key records only. Anything
// else breaks it, and the door drops that monitor.
struct MonitorInput {
  std::uint8_t request = 0;  // 0 until the first byte
  bool broken = false;
  int record_bytes = 0;  // of the key record under way
  std::uint8_t character = 0;
};
// Takes bytes a monitor sent; every whole key record adds its PC key to keys.
void DecodeMonitorInput(MonitorInput& input, std::string_view bytes,
                        std::vector<std::uint16_t>& keys);
std::string EncodeKeyRecord(std::uint16_t key);

// The screen as a monitor was last sent it.
struct SentScreen {
  MonitorCells cells{};
  machine::HardwareCursor cursor{};
  bool valid = false;  // nothing sent yet: the next update sends every cell
};
// Appends the messages that bring a monitor from what it was sent to this screen, closed by
// kFrameDone; appends nothing when nothing changed.
void AppendScreenUpdate(std::string& out, const std::uint8_t* video, machine::HardwareCursor cursor,
                        SentScreen& sent);

// The monitor's side: what the door's messages built.
struct DoorScreen {
  MonitorCells cells{};
  machine::HardwareCursor cursor{};
  bool attached = false;
  bool monochrome = false;
  bool frame_done = false;  // a whole frame arrived since the flag was last cleared
  bool ended = false;
  std::string refusal;  // the door's reason, when it refused
  std::string status;   // a status reply's text
  bool broken = false;  // the bytes were not the door's messages
  std::string partial;  // the start of a message still coming
};
void ReadDoorMessages(DoorScreen& screen, std::string_view bytes);

}  // namespace host
