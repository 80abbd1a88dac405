#include "platform/host/lines/attach_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/host/base/line_setting.h"
#include "platform/host/lines/line_paced.h"
#include "platform/host/lines/line_socket.h"
#include "platform/host/lines/line_stdio.h"
#include "platform/host/lines/line_stream.h"
#include "platform/host/lines/line_telnet.h"
#include "platform/host/lines/line_tty.h"
#include "platform/host/lines/line_utf8.h"
#include "platform/host/lines/line_utf8_input.h"
#include "platform/host/lines/line_waiter.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart.h"

namespace host {

namespace {

// How long the end of the program waits for output still on its way to the caller.
constexpr std::chrono::seconds kLastOutputTime{2};

// The lines behind COM1-COM4, owned here for the life of the program.
struct AttachedLines {
  std::unique_ptr<machine::Line> lines[4];
  StreamLine* streams[4] = {};  // the stream at the bottom of each line
  ListenLine* listeners[4] = {};
  bool serial_devices[4] = {};
  std::string problems[4];
  bool set[4] = {};    // a TQ_COMn names a line for the port
  std::string door32;  // TQ_DOOR32's options
  void (*hand_over)(int descriptor) = nullptr;
};

AttachedLines attached;

// The stream a line setting names, with the layers its options ask for over it.
std::unique_ptr<machine::Line> BuildLine(const LineSetting& setting, ListenLine*& listener,
                                         StreamLine*& stream, std::string& error) {
  std::unique_ptr<StreamLine> bottom;
  switch (setting.kind) {
    case LineKind::kDevice:
      bottom = OpenTtyLine(setting.path, error);
      break;
    case LineKind::kStdio:
      bottom = std::make_unique<StdioLine>();
      break;
    case LineKind::kDescriptor:
      if (isatty(setting.descriptor))
        bottom = AdoptTtyLine(setting.descriptor, error);
      else
        bottom = OpenDescriptorLine(setting.descriptor, error);
      break;
    case LineKind::kConnect:
      bottom = OpenConnectLine(setting.host, setting.port, error);
      break;
    case LineKind::kUnix:
      bottom = OpenUnixLine(setting.path, error);
      break;
    case LineKind::kListen: {
      auto listen = OpenListenLine(setting.host, setting.port, error);
      listener = listen.get();
      bottom = std::move(listen);
      break;
    }
  }
  if (!bottom) return nullptr;
  stream = bottom.get();
  std::unique_ptr<machine::Line> line = std::move(bottom);
  // UTF-8 is the text inside telnet's data; the pace counts the door's characters, as a
  // modem line carries them.
  if (setting.telnet) line = std::make_unique<TelnetLine>(std::move(line));
  if (setting.utf8) line = std::make_unique<Utf8Line>(std::move(line));
  if (setting.utf8_input) line = std::make_unique<Utf8InputLine>(std::move(line));
  if (setting.paced) line = std::make_unique<PacedLine>(std::move(line));
  return line;
}

}  // namespace

std::vector<std::string> AttachLines(const HostSettings& settings) {
  machine::SetWaiter(&ProgramLineWaiter());
  std::vector<std::string> messages;
  bool stdio_taken = false;
  attached.door32 = settings.door32;
  for (int i = 0; i < 4; ++i) {
    const int com = i + 1;
    const std::string& value = settings.com_lines[i];
    attached.set[i] = !value.empty();
    if (value.empty()) continue;
    LineSetting setting;
    std::string error;
    std::unique_ptr<machine::Line> line;
    ListenLine* listener = nullptr;
    StreamLine* stream = nullptr;
    if (ParseLineSetting(value, setting, error)) {
      if (setting.kind == LineKind::kStdio && stdio_taken) {
        error = "standard input and output already stand behind another COM port";
      } else {
        line = BuildLine(setting, listener, stream, error);
        stdio_taken |= setting.kind == LineKind::kStdio && line;
      }
    }
    if (line && !machine::AttachComLine(com, line.get())) {
      error = "the ports of COM" + std::to_string(com) + " are already in use";
      line.reset();
    }
    if (!line) {
      attached.problems[i] = SettingText(com, value) + " : " + error;
      messages.push_back(attached.problems[i]);
      continue;
    }
    attached.lines[i] = std::move(line);
    attached.streams[i] = stream;
    attached.listeners[i] = listener;
    attached.serial_devices[i] = setting.kind == LineKind::kDevice;
    attached.problems[i].clear();
  }
  return messages;
}

bool ComLineSet(int com) { return com >= 1 && com <= 4 && attached.set[com - 1]; }

void SetHandOverHook(void (*let_go)(int descriptor)) { attached.hand_over = let_go; }

bool AttachInheritedLine(int com, int descriptor, bool serial, bool telnet, std::string& error) {
  error.clear();
  if (com < 1 || com > 4 || descriptor < 0 || fcntl(descriptor, F_GETFD) < 0) return false;
  struct stat st {};
  if (fstat(descriptor, &st) != 0) return false;
  const std::string n = std::to_string(descriptor);
  if (serial && !isatty(descriptor)) {
    error = "descriptor " + n + " is not a terminal";
    return false;
  }
  if (!serial && !S_ISSOCK(st.st_mode)) {
    error = "descriptor " + n + " is not a socket";
    return false;
  }
  if (attached.hand_over) attached.hand_over(descriptor);
  // TQ_DOOR32's "raw" says the board's socket carries no telnet, whatever the file says; its
  // other options are the line's.
  std::string options;
  for (std::string_view rest = attached.door32; !rest.empty();) {
    const std::size_t comma = rest.find(',');
    const std::string_view option = rest.substr(0, comma);
    if (option == "raw")
      telnet = false;
    else
      options += "," + std::string(option);
    rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
  }
  const std::string text = "fd:" + n + (!serial && telnet ? ",telnet" : "") + options;
  LineSetting setting;
  if (!ParseLineSetting(text, setting, error)) {
    error = "TQ_DOOR32=" + attached.door32 + " : " + error;
    return false;
  }
  ListenLine* listener = nullptr;  // an fd: line never listens
  StreamLine* stream = nullptr;
  std::unique_ptr<machine::Line> line = BuildLine(setting, listener, stream, error);
  if (!line) return false;
  // The UARTs and their lines belong to the machine thread while it runs.
  const bool running = machine::MachineThreadRunning();
  machine::StopMachineThread();
  const bool fitted = machine::AttachComLine(com, line.get());
  if (fitted) {
    attached.lines[com - 1] = std::move(line);
    attached.streams[com - 1] = stream;
    attached.serial_devices[com - 1] = serial;
    attached.problems[com - 1].clear();
    machine::Step();
  } else {
    error = "the ports of COM" + std::to_string(com) + " are already in use";
  }
  if (running) machine::StartMachineThread();
  return fitted;
}

bool CallersArrived() {
  bool all = true;
  for (ListenLine* listener : attached.listeners)
    if (listener && !listener->TryAccept()) all = false;
  return all;
}

std::vector<int> CallerWaitDescriptors() {
  std::vector<int> descriptors;
  for (ListenLine* listener : attached.listeners)
    if (listener && !listener->TryAccept()) descriptors.push_back(listener->InputDescriptor());
  return descriptors;
}

std::vector<std::string> CallerWaitNotices() {
  std::vector<std::string> notices;
  for (int i = 0; i < 4; ++i) {
    ListenLine* listener = attached.listeners[i];
    if (listener && !listener->TryAccept())
      notices.push_back("Waiting for a caller on " + listener->ListeningAddress() + " (COM" +
                        std::to_string(i + 1) + ")");
  }
  return notices;
}

std::string LineProblem(int com) {
  if (com < 1 || com > 4) return "";
  if (attached.lines[com - 1]) return "";
  if (!attached.problems[com - 1].empty()) return attached.problems[com - 1];
  return NoLineMessage(com);
}

bool ComLineIsSerialDevice(int com) {
  return com >= 1 && com <= 4 && attached.lines[com - 1] && attached.serial_devices[com - 1];
}

std::string NoLineMessage(int com) {
  const std::string n = std::to_string(com);
  return "No line is attached to COM" + n + "; set TQ_COM" + n + " (" + LineKindList("a device") +
         ").";
}

void HangUpLines() {
  bool any = false;
  for (const StreamLine* stream : attached.streams) any |= stream != nullptr;
  if (!any) return;
  // The lines belong to the machine thread while it runs; with it stopped, one pass here moves
  // what arrived into the UARTs and shows the carrier as it now is.
  const bool running = machine::MachineThreadRunning();
  machine::StopMachineThread();
  for (StreamLine* stream : attached.streams)
    if (stream) stream->HangUpAfterArrived();
  machine::Step();
  if (running) machine::StartMachineThread();
}

void CloseLines() {
  machine::StopMachineThread();
  // The door's last words (its farewell) may still be on their way out of a UART or a line's
  // own buffer: let them leave, for a moment at most, before the lines are let go. With the
  // thread stopped this thread is the only one serving the lines.
  const auto until = std::chrono::steady_clock::now() + kLastOutputTime;
  while (machine::OutputWaiting() && std::chrono::steady_clock::now() < until) {
    machine::Step();
    if (machine::OutputWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  machine::DetachLines();
  for (int i = 0; i < 4; ++i) {
    attached.lines[i].reset();
    attached.streams[i] = nullptr;
    attached.listeners[i] = nullptr;
    attached.serial_devices[i] = false;
    attached.problems[i].clear();
    attached.set[i] = false;
  }
}

}  // namespace host
