/*
 * Checks which tones a BEL sounds in each bell mode. The machine passes each divisor to Listen,
 * which appends it to heard for the tests to compare.
 */
#include <vector>

#include "platform/machine/bios.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/speaker.h"
#include "tests/support/video/video_test_fixture.h"

namespace {

using video_testing::VideoTest;

// Shared by the whole file because Listen is a plain function; SetUp empties it for each test.
std::vector<std::uint16_t> heard;
void Listen(std::uint16_t divisor) { heard.push_back(divisor); }

class BellTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    heard.clear();
    machine::SetBellSink(Listen);
    DefineDoorWindows();
  }
  void TearDown() override { machine::SetBellSink(nullptr); }
};

TEST_F(BellTest, SpeakerModeSoundsTwoTonesAndRestoresPortB) {
  // A known value in the port shows whether the bell puts it back.
  machine::Out(0x61, 0x30);
  Write(1, "a\ab");
  EXPECT_EQ(heard, (std::vector<std::uint16_t>{3840, 10240}));
  EXPECT_EQ(machine::In(0x61), 0x30);
  EXPECT_EQ(RowText(1), "ab");  // BEL takes no cell
}

TEST_F(BellTest, BiosModeUsesTheTeletypeBell) {
  video::SetBellMode(0);
  Write(1, "a\a");
  EXPECT_EQ(heard, (std::vector<std::uint16_t>{0x0533}));
  EXPECT_EQ(RowText(1), "a");
  EXPECT_EQ(CursorOf(1), std::make_pair(1, 2));
  // The hardware cursor counts from 0, the driver's from 1.
  EXPECT_EQ(machine::Cursor().column, 1);
}

TEST_F(BellTest, SilentModeSoundsNothing) {
  video::SetBellMode(0xFF);
  Write(1, "\a\a");
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(machine::SpeakerBeeps(), 0u);
}

}  // namespace
