/*
 * Checks that a trace hook on the I/O bus is told the port, direction and value of accesses, and
 * that the devices answer the same with it or without it. Record gathers them in seen, which is
 * cleared before each stretch that is compared.
 */
#include "platform/machine/io_bus.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/script_line.h"

namespace {

using Access = std::tuple<std::uint16_t, bool, std::uint8_t>;
// The hook is handed no context of its own, so its findings go into a global.
std::vector<Access> seen;
void Record(std::uint16_t port, bool out, std::uint8_t value) {
  seen.emplace_back(port, out, value);
}

// A trace sees the accesses to every port, mapped before it began, after, or never; once it
// ends each port leads to its device again.
TEST(IoBusTrace, SeesEveryAccessAndLeavesTheBusAsMapped) {
  machine::PowerOn();
  testing_support::ScriptLine com1, com2;
  ASSERT_TRUE(machine::AttachComLine(1, &com1));
  seen.clear();
  machine::SetPortTraceHook(Record);
  // 3FF is COM1's scratch register, which simply keeps its byte; reading 5A back shows that the
  // traced write reached the UART.
  machine::Out(0x3FF, 0x5A);
  EXPECT_EQ(machine::In(0x3FF), 0x5A);
  EXPECT_EQ(machine::In(0x2FF), machine::kFloatingBus);
  EXPECT_EQ(seen,
            (std::vector<Access>{{0x3FF, true, 0x5A}, {0x3FF, false, 0x5A}, {0x2FF, false, 0xFF}}));
  // Attaching maps 2FF while the hook is in place; the port that floated above must now keep a
  // byte and still be traced.
  ASSERT_TRUE(machine::AttachComLine(2, &com2));
  seen.clear();
  machine::Out(0x2FF, 0x33);
  EXPECT_EQ(machine::In(0x2FF), 0x33);
  EXPECT_EQ(seen, (std::vector<Access>{{0x2FF, true, 0x33}, {0x2FF, false, 0x33}}));

  machine::SetPortTraceHook(nullptr);
  seen.clear();
  // Two different values, so that ports leading to the wrong UART would show.
  machine::Out(0x2FF, 0x44);
  machine::Out(0x3FF, 0x45);
  EXPECT_EQ(machine::In(0x2FF), 0x44);
  EXPECT_EQ(machine::In(0x3FF), 0x45);
  EXPECT_TRUE(seen.empty());
  machine::DetachLines();
  EXPECT_EQ(machine::In(0x3FF), machine::kFloatingBus);
}

}  // namespace
