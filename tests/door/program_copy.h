#pragma once

#include <string>

namespace door_test {

// A copy of the program at `path` that every user may run, in a folder everyone may enter: the
// build may lie where only its owner may go (a clone under mktemp -d), and a test that runs the
// door or the monitor as another user runs this copy. Made once for each program, in one folder
// for the test program's copies, which goes at its exit.
std::string CopyOthersMayRun(const std::string& path);

}  // namespace door_test
