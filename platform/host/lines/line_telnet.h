#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/host/lines/line_over.h"
#include "platform/host/lines/telnet_subnegotiation.h"

// libtelnet's types; its header wants <cstddef> before it, so only line_telnet.cpp includes it.
struct telnet_t;
union telnet_event_t;

namespace host {

// The telnet protocol over a socket line. Byte FFh is escaped both ways; we offer to echo and
// to suppress go-ahead, and ask for binary both ways; CR NUL and CR LF from the caller arrive
// as CR; a telnet BREAK arrives as a break on the line. The negotiation goes out as soon as
// the socket has a caller. A caller who starts compressing its input, never agreed, loses the
// line.
//
// What goes out, answers to the caller's negotiation included, is bounded as the door's own
// output is: while kOutputLimit bytes wait for the socket the caller's input is left unread
// (so a flood of requests is not answered without end), and a caller who has taken none of
// them for kStallTime is gone, like a lost carrier.
class TelnetLine : public LineOver {
 public:
  using Clock = std::function<machine::MonoTime()>;
  // The clock is a test's to replace.
  explicit TelnetLine(std::unique_ptr<machine::Line> socket, Clock clock = nullptr);
  ~TelnetLine() override;
  TelnetLine(const TelnetLine&) = delete;
  TelnetLine& operator=(const TelnetLine&) = delete;

  std::size_t Receive(std::span<std::uint8_t> into) override;
  std::size_t Send(std::span<const std::uint8_t> bytes) override;
  void Flush() override;
  machine::LineErrors TakeLineErrors() override;
  machine::ModemStatus Status() override;
  int InputDescriptor() const override;
  bool WantsWritable() const override;
  std::optional<machine::MonoTime> Deadline() const override;

  // Protocol bytes waiting for the socket beyond this make Send take nothing more.
  static constexpr std::size_t kOutputLimit = 4096;
  static constexpr auto kStallTime = std::chrono::seconds(60);

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Data(const char* bytes, std::size_t size);
  // Starts the protocol once the socket has a caller.
  void StartIfConnected();
  // Moves protocol bytes to the socket as far as it takes them.
  void PushOut();
  std::size_t Backlog() const { return output_.size() - output_sent_; }
  bool Stalled() const;

  Clock clock_;
  telnet_t* telnet_ = nullptr;
  SubnegotiationLimit subnegotiations_;
  bool started_ = false;
  bool after_cr_ = false;             // the caller's last data byte was CR
  std::vector<std::uint8_t> passed_;  // the caller's bytes as handed to the library
  std::vector<std::uint8_t> input_;   // the caller's bytes, protocol removed
  std::size_t input_read_ = 0;
  std::vector<std::uint8_t> output_;  // protocol bytes for the socket
  std::size_t output_sent_ = 0;
  machine::MonoTime last_taken_{};  // when the socket last took protocol bytes, or had none
  bool stalled_ = false;            // it took none for kStallTime: the caller is gone
  machine::LineErrors errors_;
  bool compressed_ = false;  // the caller switched on compression unasked: the line is dead
};

}  // namespace host
