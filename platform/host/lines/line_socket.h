#pragma once

#include <memory>
#include <string>

#include "platform/host/lines/line_stream.h"

namespace host {

// A connected stream socket. An inherited one (fd:N) is handed back as it was found: its
// flags restored, left open for the board that passed it.
class SocketLine : public StreamLine {
 public:
  SocketLine(int descriptor, bool owned);
  ~SocketLine() override;
  SocketLine(const SocketLine&) = delete;
  SocketLine& operator=(const SocketLine&) = delete;

 private:
  int descriptor_;
  bool owned_;
  int saved_flags_;
};

// One caller on a listening TCP port. Until the caller connects the line shows no carrier and
// the machine thread sleeps on the listening socket; its wake-up takes the call (never
// blocking), DCD rises, and the port stops listening: there is one caller per door.
class ListenLine : public StreamLine {
 public:
  explicit ListenLine(int listener);
  ~ListenLine() override;
  ListenLine(const ListenLine&) = delete;
  ListenLine& operator=(const ListenLine&) = delete;

  std::size_t Receive(std::span<std::uint8_t> into) override;
  machine::ModemStatus Status() override;
  int InputDescriptor() const override;

  // Takes the caller if one is waiting; true once there is one.
  bool TryAccept();
  // Blocks until the caller connects; false when a signal interrupted the wait.
  bool WaitForCaller();
  // The address the port listens on, as HOST:PORT (with the port the system chose for 0).
  std::string ListeningAddress() const;

 private:
  int listener_;
  int caller_ = -1;
};

// fd:N: the descriptor must be an open stream socket.
std::unique_ptr<SocketLine> OpenDescriptorLine(int descriptor, std::string& error);
// tcp:HOST:PORT: connects out, waiting at most a few seconds.
std::unique_ptr<SocketLine> OpenConnectLine(const std::string& host, const std::string& port,
                                            std::string& error);
// unix:PATH: connects to a Unix stream socket. Only a socket served by this program's own user
// is taken: a socket another user planted at the path, or a service of the system's, would
// otherwise get the caller.
std::unique_ptr<SocketLine> OpenUnixLine(const std::string& path, std::string& error);
// listen:HOST:PORT: binds and listens; the caller comes later.
std::unique_ptr<ListenLine> OpenListenLine(const std::string& host, const std::string& port,
                                           std::string& error);

// The text of an errno value as the door's messages put it: "connection refused".
std::string ErrorText(int error);

}  // namespace host
