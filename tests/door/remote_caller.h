#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace door_test {

// One remote call as a board makes it: a fresh node directory holding the example door
// configuration and a DOOR.SYS naming COM1, and the real quips binary started there headless
// (TQ_CONSOLE=none) with the wall clock started at 10:00 by libfaketime. The caller's side of the
// line shows what arrives on an 80x25 libvterm screen.
class RemoteCall {
 public:
  RemoteCall();
  // A node of a set-up the test builds itself: the door runs in `directory`, which this object
  // neither fills nor removes.
  explicit RemoteCall(std::string directory);
  ~RemoteCall();
  RemoteCall(const RemoteCall&) = delete;
  RemoteCall& operator=(const RemoteCall&) = delete;

  const std::string& directory() const { return directory_; }
  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string FileText(const std::string& name) const;

  // Each Start returns once the door's program runs (its exec is done).
  // Starts the door with TQ_COM1 on a socket pair (fd:N) plus `options` (",paced"). The
  // caller's end is this object's.
  void StartOnSocket(const std::string& options = "",
                     const std::vector<std::string>& environment = {});
  // Starts the door as a board does on the caller's own terminal: a pty whose slave is the
  // door's standard input and output and controlling terminal, no TQ_CONSOLE, and TQ_COM1 set
  // to `line` (a name for that terminal). The caller's end is the pty's master.
  void StartOnCallersTerminal(const std::string& line);
  // The next start hands the door SIGHUP, SIGTERM and SIGINT blocked, as a board may: a
  // signal sent any time after the start waits for the door to take it.
  void BlockHangUpsAtStart() { block_hang_ups_ = true; }
  // The next start runs the door as this user (root switching to it before the door starts),
  // as a board that runs its doors under a user of their own does.
  // The door is then a copy that user can reach, wherever the build lies.
  void RunAsUser(uid_t uid);
  // The next start gives the program only the environment it is given (and the test's clock),
  // as a board does whose door entry names the door's environment whole.
  void ReplaceEnvironment() { replace_environment_ = true; }
  // Keywords the next start puts on the command line after DOORCONF.CFG.
  void AddKeywords(std::vector<std::string> keywords) { keywords_ = std::move(keywords); }
  // Starts the door with the environment given and no line of this object's.
  void StartWith(const std::vector<std::string>& environment);

  // How a board hands the caller over to a program it starts.
  enum class HandOver {
    kInheritedSocket,  // a socket left open at descriptor kDoorSocket
    kStdio,            // the program's standard input and output are the caller's socket
    kTerminal,         // they are a pty the board holds the master of, the program's
                       // controlling terminal (the board pumps the caller's bytes through it)
    kNone,             // the program connects to the board itself (see TakeLine)
  };
  // Runs a program as a board does: `arguments` (the program first) in directory(), with
  // `environment` added and the caller handed over as said.
  void StartProgram(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, HandOver how);
  // The caller's end is a connection the door made.
  void TakeLine(int descriptor);

  // The caller's terminal speaks UTF-8, as a Linux terminal does: the door's bytes reach the
  // screen as they arrive (by default the terminal shows them in code page 437).
  void UseUtf8Terminal() { utf8_terminal_ = true; }
  // What the caller's terminal showed before the door's first byte (a telnet program's lines).
  void ShownBeforeTheCall(std::string_view text);

  // Reads what the door sent until the screen shows text; false after the timeout.
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads what has arrived by now, without waiting and without what comes while it reads.
  void ReadArrived();
  void Type(std::string_view bytes);
  // Sends `request` over and over, as fast as the line takes it, reading nothing of what the
  // door answers, until `most` bytes are sent or the line has taken nothing for `quiet`.
  // Returns how many it took.
  std::size_t FloodWithoutReading(std::string_view request, std::size_t most,
                                  std::chrono::milliseconds quiet);
  // The door's resident memory, in kB (0 when it cannot be read).
  long ResidentKb() const;
  // Types characters on the caller's keyboard: the terminal sends them as it encodes them; \r
  // is its Enter key and \b its Backspace key (which sends DEL, as many terminals do).
  void TypeKeys(std::u32string_view characters);
  // The caller drops the line: the socket closes.
  void HangUp();
  // Everything the door sent so far, as bytes.
  const std::string& received() const { return received_; }

  // Row 0-24 of the caller's screen, UTF-8, trailing blanks dropped.
  std::string Row(int row) const;
  std::string Screen() const;
  // The first row showing text, -1 when none does; its column through column_of.
  int RowShowing(std::string_view text, int* column_of = nullptr) const;
  // The PC colour (0-15) a cell is drawn in: the ANSI colour, bright when bold.
  int ColourAt(int row, int column) const;

  // Sends the door's process a signal, as a board or the system does.
  void Signal(int signal_number) const;
  // Waits for the door to end; its exit status, nullopt after the timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // What the door wrote to its standard error (the headless console's messages).
  std::string ErrorOutput() const { return FileText("door-stderr"); }

 private:
  // The door's standard input and output: /dev/null when no descriptor is given; with
  // `controlling`, the descriptor is a terminal that becomes the door's controlling terminal.
  struct StandardIo {
    int descriptor = -1;
    bool controlling = false;
  };
  // Starts the door, or `program` when one is given, with `settings` in its environment and
  // `door_socket`, when given, at kDoorSocket.
  void Launch(const std::vector<std::string>& settings, int door_socket, StandardIo io,
              const std::vector<std::string>& program = {});
  bool ReadSome(int timeout_ms, std::size_t most = 65536);
  // A 25x80 pty whose master is the caller's end; returns the slave.
  int OpenCallersTerminal();

  std::string directory_;
  bool own_directory_ = true;
  int line_ = -1;  // the caller's end
  bool block_hang_ups_ = false;
  uid_t run_as_ = 0;
  std::string door_binary_ = QUIPS_BINARY;
  bool replace_environment_ = false;
  std::vector<std::string> keywords_;
  pid_t door_ = -1;
  // The caller's terminal, its screen and its keyboard's bytes, as both constructors make them.
  void SetUpTerminal();

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string received_;
  bool utf8_terminal_ = false;
  std::string keyboard_;  // what the terminal sends for the keys TypeKeys presses
};

// The descriptor a board leaves the caller's socket at (kInheritedSocket).
inline constexpr int kDoorSocket = 5;

// A character of the Basic Multilingual Plane (what a screen cell holds) in UTF-8.
std::string Utf8(std::uint32_t c);
// The lines of examples/DOOR.SYS: a caller on COM1 at 38400 with graphics and an hour left.
std::string ExampleDoorSys();
// What the door writes back into it after a visit of under a minute at that rate.
std::string DoorSysWrittenBack(const std::string& rate = "38400");
// The DOOR.SYS with another rate in its second line.
std::string DoorSysAtRate(const std::string& rate);

}  // namespace door_test
