#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/machine/line.h"

namespace host {

// A line over a non-blocking byte stream: one descriptor to read the caller from, one to write
// to (the same one for a socket or a tty). Output is gathered and written when the machine
// thread is about to sleep, or once a buffer's worth has gathered, so a door sending a byte at
// a time costs one write per pass rather than one per byte. While the buffer is full and the
// descriptor takes nothing, Send takes nothing: the UART shows CTS low.
//
// Hang-up (end of input, a reset, a broken output) drops DCD for good. Output after that is
// taken and dropped, as bytes sent into a dead modem line are. Bytes the caller sent before a
// broken output are still read first: DCD drops once the input has given them all.
class StreamLine : public machine::Line {
 public:
  std::size_t Receive(std::span<std::uint8_t> into) override;
  std::size_t Send(std::span<const std::uint8_t> bytes) override;
  void Flush() override;
  bool OutputPending() const override { return !hung_up_ && written_ < pending_.size(); }
  machine::ModemStatus Status() override;
  // A stream keeps what is not read yet: the sender waits.
  bool CanHoldBack() const override { return true; }
  int InputDescriptor() const override;
  int OutputDescriptor() const override;
  bool WantsWritable() const override;

  bool HungUp() const { return hung_up_; }
  // The host was told to hang up (a signal), which the caller's side may not have done yet:
  // from now on output is taken and dropped, and the carrier drops once the input has given
  // what the caller sent before, as when the caller hangs up.
  void HangUpAfterArrived();

  // Output gathered before a write; also what Send holds at most.
  static constexpr std::size_t kOutputBuffer = 16384;

 protected:
  StreamLine() = default;
  // -1: not connected yet (reads nothing, takes no output, shows no carrier).
  void SetDescriptors(int input, int output, bool socket);
  bool Connected() const { return input_ >= 0; }
  int input_descriptor() const { return input_; }

 private:
  // Writes what the descriptor takes now.
  void WriteOut();
  // Nobody hears the line any more; what waits in its input is still read, then DCD drops.
  void OutputGone();

  int input_ = -1;
  int output_ = -1;
  bool socket_ = false;
  bool hung_up_ = false;
  bool output_gone_ = false;  // a write found the caller gone; the input may still hold bytes
  std::vector<std::uint8_t> pending_;  // written from the front
  std::size_t written_ = 0;            // bytes at the front of pending_ already out
};

// Makes a descriptor non-blocking; returns its flags as they were, -1 when it is not open.
int MakeNonBlocking(int descriptor);

}  // namespace host
