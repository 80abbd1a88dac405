#include "platform/host/lines/line_stdio.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace host {

StdioLine::StdioLine(int input, int output)
    : input_(input),
      output_(output),
      saved_input_flags_(MakeNonBlocking(input)),
      saved_output_flags_(MakeNonBlocking(output)) {
  // A reader that went away must show as a broken output (EPIPE), not end the door unasked.
  std::signal(SIGPIPE, SIG_IGN);
  if (isatty(input) && tcgetattr(input, &saved_modes_) == 0) {
    terminal_ = true;
    termios raw = saved_modes_;
    cfmakeraw(&raw);
    tcsetattr(input, TCSANOW, &raw);
  }
  SetDescriptors(input, output, false);
}

StdioLine::~StdioLine() {
  if (terminal_) tcsetattr(input_, TCSANOW, &saved_modes_);
  if (saved_output_flags_ >= 0) fcntl(output_, F_SETFL, saved_output_flags_);
  if (saved_input_flags_ >= 0) fcntl(input_, F_SETFL, saved_input_flags_);
}

}  // namespace host
