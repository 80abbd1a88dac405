/*
 * Checks that the CRT status port flips its retrace bits on every read, and that only the port of
 * the fitted adapter answers and counts reads.
 */
#include "platform/machine/video_adapter.h"

#include <gtest/gtest.h>

#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace machine {
namespace {

TEST(CrtStatusPort, RetraceBitsToggleOnEveryRead) {
  PowerOn({.ega = false});
  const std::uint8_t first = In(0x3DA);
  const std::uint8_t second = In(0x3DA);
  EXPECT_EQ((first ^ second) & 0x09, 0x09);
  EXPECT_EQ(In(0x3DA), first);
  EXPECT_EQ(CrtStatusReads(), 3u);
  EXPECT_EQ(In(0x3BA), kFloatingBus);  // no monochrome adapter on this machine
}

TEST(CrtStatusPort, MonochromeAdapterAnswersAtItsOwnPort) {
  PowerOn({.monochrome = true});
  EXPECT_EQ(In(0x3DA), kFloatingBus);
  // Bit 0 must differ between the two reads, whichever is evaluated first.
  EXPECT_NE(In(0x3BA) & 0x01, In(0x3BA) & 0x01);
  EXPECT_EQ(CrtStatusReads(), 2u);
}

}  // namespace
}  // namespace machine
