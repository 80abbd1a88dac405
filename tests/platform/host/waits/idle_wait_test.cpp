#include "platform/host/waits/idle_wait.h"

#include <string>

#include "platform/machine/cpu.h"
#include "tests/fixtures/pty_console.h"

namespace {

class IdleWaitTest : public host_testing::PtyConsoleTest {};

TEST_F(IdleWaitTest, BiosOutputReachesTheScreenByTheEnd) {
  OpenOnPty();
  for (const char c : std::string("Hello\r\nWorld")) {
    machine::Regs regs;
    regs.set_ah(0x0E);
    regs.set_al(static_cast<std::uint8_t>(c));
    machine::Int(0x10, regs);
  }
  // Busy output may be held back a moment; the idle wait shows it.
  host::IdleWait(0);
  Drain();
  EXPECT_EQ(Cell(0, 0).chars[0], 'H');
  EXPECT_EQ(Cell(1, 4).chars[0], 'd');
  EXPECT_EQ(CursorPosition().row, 1);
  EXPECT_EQ(CursorPosition().col, 5);
}

}  // namespace
