#include "platform/host/lines/line_stream.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host {

namespace {

bool LineGone(int error) {
  return error == EPIPE || error == ECONNRESET || error == EIO || error == ENOTCONN ||
         error == ETIMEDOUT || error == EHOSTUNREACH || error == ENETUNREACH || error == EBADF;
}

}  // namespace

int MakeNonBlocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) return -1;
  if (!(flags & O_NONBLOCK)) fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  return flags;
}

void StreamLine::SetDescriptors(int input, int output, bool socket) {
  input_ = input;
  output_ = output;
  socket_ = socket;
}

std::size_t StreamLine::Receive(std::span<std::uint8_t> into) {
  if (!Connected() || hung_up_ || into.empty()) return 0;
  for (;;) {
    const ssize_t n = socket_ ? recv(input_, into.data(), into.size(), 0)
                              : read(input_, into.data(), into.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    // End of input is the caller gone: a closed socket, a hung-up tty, the end of stdin. So is
    // an input with nothing more to give once the output broke.
    if (n == 0 || LineGone(errno) || output_gone_) hung_up_ = true;
    return 0;
  }
}

std::size_t StreamLine::Send(std::span<const std::uint8_t> bytes) {
  if (hung_up_ || output_gone_) return bytes.size();
  if (!Connected()) return 0;
  if (pending_.size() - written_ + bytes.size() > kOutputBuffer) {
    WriteOut();
    if (hung_up_ || output_gone_) return bytes.size();
  }
  const std::size_t room = kOutputBuffer - (pending_.size() - written_);
  const std::size_t n = std::min(room, bytes.size());
  pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

void StreamLine::Flush() {
  if (Connected() && !hung_up_ && !output_gone_) WriteOut();
}

void StreamLine::WriteOut() {
  while (written_ < pending_.size()) {
    const std::uint8_t* from = pending_.data() + written_;
    const std::size_t size = pending_.size() - written_;
    // MSG_NOSIGNAL: a socket closed by the caller reports EPIPE rather than killing the door.
    const ssize_t n =
        socket_ ? send(output_, from, size, MSG_NOSIGNAL) : write(output_, from, size);
    if (n > 0) {
      written_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The caller is gone, but what the caller sent before going may still wait unread: those
    // are the caller's last words, and the carrier drops once they are taken.
    if (n < 0 && LineGone(errno)) OutputGone();
    break;
  }
  if (written_ == pending_.size()) {
    pending_.clear();
    written_ = 0;
  } else if (written_ >= kOutputBuffer / 2) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(written_));
    written_ = 0;
  }
}

void StreamLine::OutputGone() {
  output_gone_ = true;
  int unread = 0;
  if (!Connected() || ioctl(input_, FIONREAD, &unread) != 0 || unread <= 0) hung_up_ = true;
  pending_.clear();
  written_ = 0;
}

void StreamLine::HangUpAfterArrived() {
  if (!hung_up_) OutputGone();
}

machine::ModemStatus StreamLine::Status() {
  const bool up = Connected() && !hung_up_;
  return {.dcd = up, .cts = up, .dsr = up, .ri = false};
}

// After a hang-up the descriptors are not named: a closed stream is always readable.
int StreamLine::InputDescriptor() const { return hung_up_ ? -1 : input_; }
int StreamLine::OutputDescriptor() const { return hung_up_ || output_gone_ ? -1 : output_; }
bool StreamLine::WantsWritable() const { return !hung_up_ && written_ < pending_.size(); }

}  // namespace host
