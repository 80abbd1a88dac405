#pragma once

#include <termios.h>

#include "platform/host/lines/line_stream.h"

namespace host {

// The caller on standard input and output, as a board runs a native door: on a pipe, a socket
// or the caller's terminal (read raw then). DCD drops at the end of input or when the output
// breaks. The descriptors are given back as they were found: flags and terminal modes
// restored, left open.
class StdioLine : public StreamLine {
 public:
  // The descriptors are a test's to choose; the program uses 0 and 1.
  explicit StdioLine(int input = 0, int output = 1);
  ~StdioLine() override;
  StdioLine(const StdioLine&) = delete;
  StdioLine& operator=(const StdioLine&) = delete;

 private:
  int input_;
  int output_;
  int saved_input_flags_;
  int saved_output_flags_;
  bool terminal_ = false;
  termios saved_modes_{};
};

}  // namespace host
