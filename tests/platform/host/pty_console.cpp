/*
 * Stands in for a user at a terminal. OpenOnPty powers on the machine and opens the console on the
 * slave side; Drain then carries what the console writes from the master side into the emulator.
 * Cell, CursorPosition and cursor_visible_ therefore show only what has been drained. Keys go the
 * other way, through Type into the BIOS buffer and out again by TakeKeys.
 */
#include "tests/platform/host/pty_console.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/host/console.h"
#include "platform/host/event_wait.h"
#include "platform/machine/bios.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "tests/fixtures/line_test_support.h"

namespace host_testing {

namespace {

// libvterm calls this while it is being reset or fed; user is the fixture given in SetUp.
// Returning 1 reports the property as handled.
int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<PtyConsoleTest*>(user)->cursor_visible_ = value->boolean;
  return 1;
}

}  // namespace

void PtyConsoleTest::SetUp() {
  setenv("TERM", "xterm-256color", 1);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  char name[256];
  ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, &size), 0);
  slave_path_ = name;
  // A raw line shows the console's bytes as they were written.
  termios t{};
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  // A read from a quiet master must return at once instead of blocking; the old flags are fetched
  // first so that they are kept.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  vterm_ = vterm_new(25, 80);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm keeps a pointer to this table, so it has to outlive the call.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = OnTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

void PtyConsoleTest::TearDown() {
  // The console goes first, while the pty is still open to take its last bytes, and the emulator
  // is freed only after the final drain has fed it.
  host::CloseConsole();
  Drain();
  vterm_free(vterm_);
  close(master_);
  close(slave_);
}

void PtyConsoleTest::OpenOnPty(bool monochrome, bool bell) {
  machine::PowerOn({.monochrome = monochrome});
  settings_.console = slave_path_;
  settings_.bell = bell;
  host::OpenConsole(settings_);
  ASSERT_FALSE(host::ConsoleHeadless());
  // Takes the opening output away, so a test's first Drain returns just what came after it.
  Drain();
}

std::string PtyConsoleTest::Drain() {
  // The console writes before it returns; the pty hands the bytes over within moments.
  const std::string bytes = line_test::ReadAvailable(master_, 50);
  if (!bytes.empty()) vterm_input_write(vterm_, bytes.data(), bytes.size());
  return bytes;
}

void PtyConsoleTest::Type(const std::string& bytes) {
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // The poll would find nothing if it ran before the pty had passed the bytes on.
  ASSERT_TRUE(host::WaitForEvent(std::chrono::milliseconds(2000)));
  host::PollConsoleKeys();
}

std::vector<std::uint16_t> PtyConsoleTest::TakeKeys() {
  std::vector<std::uint16_t> keys;
  while (machine::KeyWaiting()) {
    machine::Regs regs;
    // Function 0 waits when there is no key, hence the KeyWaiting check before each call.
    regs.set_ah(0);
    machine::Int(0x16, regs);
    keys.push_back(regs.ax);
  }
  return keys;
}

VTermScreenCell PtyConsoleTest::Cell(int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return cell;
}

VTermPos PtyConsoleTest::CursorPosition() {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos;
}

void PtyConsoleTest::PutCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  // Two bytes a cell, character then attribute: row 1, column 2 is at 164 and 165.
  const auto offset = static_cast<std::uint16_t>(2 * (row * 80 + column));
  machine::Poke(machine::VideoMemorySegment(), offset, character);
  machine::Poke(machine::VideoMemorySegment(), static_cast<std::uint16_t>(offset + 1), attribute);
}

}  // namespace host_testing
