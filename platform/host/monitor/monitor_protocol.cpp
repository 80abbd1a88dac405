/*
 * Encodes and decodes the byte stream between a door and its monitor. Towards the monitor, each
 * message starts with a type byte: MessageLength finds where it ends and checks it, then
 * ApplyMessage stores it in a DoorScreen. Towards the door go a request byte and, after an attach
 * request, three-byte key records. Both decoders keep their state between calls, so a message may
 * be split at any byte, and both stop for good at the first invalid one. Screen updates carry only
 * what differs from the SentScreen.
 */
#include "platform/host/monitor/monitor_protocol.h"

#include <charconv>
#include <cstring>

namespace host {

namespace {

// A run of unchanged cells shorter than a run's header is cheaper sent than skipped.
constexpr int kJoinGap = 3;
constexpr std::size_t kLongestLine = 512;

// Low byte first, as WordAt reads it: 0x1B1D goes out as 1D 1B.
void AppendWord(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

int WordAt(std::string_view bytes, std::size_t at) {
  // The casts keep bytes of 128 and above from turning negative; the caller must know that both
  // bytes are present.
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

// A field's text without the bytes that separate fields or lines.
std::string FieldText(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  return field;
}

bool ParseNumber(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be a number, so "12x" fails, although value may by then hold 12.
  return error == std::errc() && stop == end && !text.empty();
}

// The length of the complete message at the start of bytes; 0 while it is incomplete, -1 when
// it is not one of the door's messages.
long MessageLength(std::string_view bytes) {
  // Gives n once that many bytes have arrived, else 0 for a message still incomplete.
  const auto need = [&](std::size_t n) { return bytes.size() >= n ? static_cast<long>(n) : 0L; };
  // Reads the type byte unchecked, so bytes must not be empty; the loop in ReadDoorMessages sees
  // to that.
  switch (static_cast<std::uint8_t>(bytes[0])) {
    case kStatusReply:
    case kRefusal: {
      // A line is whole within kLongestLine bytes, however its bytes arrive.
      const std::size_t end = bytes.substr(0, kLongestLine).find('\n');
      // With 512 bytes and no line end the message is given up, which bounds how much an endless
      // line can pile up.
      if (end == std::string_view::npos) return bytes.size() >= kLongestLine ? -1 : 0;
      return static_cast<long>(end + 1);
    }
    case kAttached:
      return need(2);
    case kCellRun: {
      if (bytes.size() < 5) return 0;
      const int first = WordAt(bytes, 1);
      const int count = WordAt(bytes, 3);
      // Checked on the header alone, before the cells arrive; ApplyMessage relies on it to stay
      // inside the cell array.
      if (count == 0 || first + count > kMonitorCells) return -1;
      // A run of 80 cells is 5 + 160 = 165 bytes long.
      return need(5 + 2 * static_cast<std::size_t>(count));
    }
    case kCursorAt:
      return need(4);
    case kFrameDone:
    case kDoorEnded:
      return 1;
    default:
      return -1;
  }
}

void ApplyMessage(DoorScreen& screen, std::string_view message) {
  switch (static_cast<std::uint8_t>(message[0])) {
    case kStatusReply:
      // Drops the type byte in front and the line end behind.
      screen.status = std::string(message.substr(1, message.size() - 2));
      break;
    case kRefusal:
      screen.refusal = std::string(message.substr(1, message.size() - 2));
      break;
    case kAttached:
      screen.attached = true;
      screen.monochrome = message[1] == 1;
      break;
    case kCellRun: {
      const int first = WordAt(message, 1);
      const int count = WordAt(message, 3);
      for (int i = 0; i < count; ++i)
        screen.cells[first + i] = static_cast<std::uint16_t>(WordAt(message, 5 + 2 * i));
      break;
    }
    case kCursorAt:
      screen.cursor = {static_cast<std::uint8_t>(message[1]), static_cast<std::uint8_t>(message[2]),
                       message[3] == 1};
      break;
    case kFrameDone:
      screen.frame_done = true;
      break;
    case kDoorEnded:
      screen.ended = true;
      break;
  }
}

}  // namespace

std::string EncodeStatusReply(const DoorStatus& status) {
  std::string reply(1, static_cast<char>(kStatusReply));
  // The tabs and the line end are the only control bytes in the reply after its type byte, since
  // FieldText blanks them in the texts; otherwise a caller's name could shift the fields.
  reply += std::to_string(status.node) + '\t' + FieldText(status.caller) + '\t' +
           std::to_string(status.minutes_left) + '\t' + FieldText(status.activity) + '\n';
  return reply;
}

bool ParseStatusFields(std::string_view text, DoorStatus& status) {
  std::string_view fields[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t tab = text.find('\t');
    // The first three fields must end in a tab and the last must hold none, so exactly three tabs
    // are accepted. Empty text fails at the first field.
    if ((tab == std::string_view::npos) != (i == 3)) return false;
    fields[i] = text.substr(0, tab);
    if (i < 3) text.remove_prefix(tab + 1);
  }
  // Filled apart from status, so that a bad number leaves the caller's status as it was.
  DoorStatus parsed;
  if (!ParseNumber(fields[0], parsed.node) || !ParseNumber(fields[2], parsed.minutes_left))
    return false;
  parsed.caller = fields[1];
  parsed.activity = fields[3];
  status = parsed;
  return true;
}

void DecodeMonitorInput(MonitorInput& input, std::string_view bytes,
                        std::vector<std::uint16_t>& keys) {
  for (const char c : bytes) {
    if (input.broken) return;
    const auto byte = static_cast<std::uint8_t>(c);
    // 0 means that no request has come yet; the first byte decides what the connection is for.
    if (input.request == 0) {
      input.request = byte;
      input.broken = byte != kAskStatus && byte != kAskAttach;
      continue;
    }
    // A status request is whole in its one byte; an attached monitor sends key records.
    if (input.request != kAskAttach) {
      input.broken = true;
      return;
    }
    switch (input.record_bytes) {
      case 0:
        // A wrong type byte stops decoding at the next byte; keys completed before it stay in the
        // list.
        input.broken = byte != kKeyRecord;
        input.record_bytes = 1;
        break;
      case 1:
        input.character = byte;
        input.record_bytes = 2;
        break;
      default:
        // The character came first and the high byte last: 1D then 1B makes 0x1B1D again.
        keys.push_back(static_cast<std::uint16_t>(byte << 8 | input.character));
        input.record_bytes = 0;
        break;
    }
  }
}

std::string EncodeKeyRecord(std::uint16_t key) {
  std::string record(1, static_cast<char>(kKeyRecord));
  AppendWord(record, key);
  return record;
}

// The caller must deliver the appended bytes complete and in order, because sent is taken for what
// the monitor now shows. With sent.valid false each cell counts as changed, and the whole screen
// goes out as one run.
void AppendScreenUpdate(std::string& out, const std::uint8_t* video, machine::HardwareCursor cursor,
                        SentScreen& sent) {
  MonitorCells now;
  std::memcpy(now.data(), video, sizeof now);
  const std::size_t start = out.size();
  int i = 0;
  while (i < kMonitorCells) {
    if (sent.valid && now[i] == sent.cells[i]) {
      ++i;
      continue;
    }
    const int first = i;
    int last = i;  // the last changed cell of the run
    // Up to three unchanged cells are carried inside a run: changes at cells 10 and 14 make one
    // run of five cells, changes at 10 and 15 make two runs.
    for (int j = i + 1; j < kMonitorCells && j <= last + kJoinGap + 1; ++j) {
      if (!sent.valid || now[j] != sent.cells[j]) last = j;
    }
    out += static_cast<char>(kCellRun);
    AppendWord(out, first);
    AppendWord(out, last - first + 1);
    out.append(reinterpret_cast<const char*>(&now[first]),
               2 * static_cast<std::size_t>(last - first + 1));
    i = last + 1;
  }
  const bool cursor_changed = !sent.valid || cursor.row != sent.cursor.row ||
                              cursor.column != sent.cursor.column ||
                              cursor.visible != sent.cursor.visible;
  // Nothing is appended when neither cells nor cursor changed, so an idle screen costs no traffic;
  // otherwise a frame-done message closes the update and lets the monitor draw.
  if (out.size() == start && !cursor_changed) return;
  out += static_cast<char>(kCursorAt);
  out += static_cast<char>(cursor.row);
  out += static_cast<char>(cursor.column);
  out += static_cast<char>(cursor.visible ? 1 : 0);
  out += static_cast<char>(kFrameDone);
  sent.cells = now;
  sent.cursor = cursor;
  sent.valid = true;
}

void ReadDoorMessages(DoorScreen& screen, std::string_view bytes) {
  if (screen.broken) return;
  // Joins the new bytes to the unfinished message left by the last call.
  screen.partial.append(bytes);
  std::string_view rest = screen.partial;
  while (!rest.empty()) {
    const long length = MessageLength(rest);
    if (length < 0) {
      screen.broken = true;
      break;
    }
    if (length == 0) break;
    ApplyMessage(screen, rest.substr(0, static_cast<std::size_t>(length)));
    rest.remove_prefix(static_cast<std::size_t>(length));
  }
  // The remainder is copied into a new string first, because rest points into partial itself.
  screen.partial = screen.broken ? std::string() : std::string(rest);
}

}  // namespace host
