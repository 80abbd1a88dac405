#include "platform/host/monitor/monitor_protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using host::DecodeMonitorInput;
using host::MonitorInput;

struct DecodeCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::uint16_t> keys;
  bool broken;
};

class MonitorInputDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(MonitorInputDecoding, TakesKeyRecordsOnly) {
  MonitorInput input;
  std::vector<std::uint16_t> keys;
  for (const std::string& chunk : GetParam().chunks) DecodeMonitorInput(input, chunk, keys);
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_EQ(input.broken, GetParam().broken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorInputDecoding,
    ::testing::Values(DecodeCase{"F10AndAltX",
                                 {std::string("AK\0D", 4) + std::string("K\0-", 3)},
                                 {0x4400, 0x2D00},
                                 false},
                      DecodeCase{"RecordSplitAcrossReads", {"AK", "y", "\x15"}, {0x1579}, false},
                      DecodeCase{"StatusRequestAlone", {"L"}, {}, false},
                      DecodeCase{"BytesAfterAStatusRequest", {"LK\x1b\x01"}, {}, true},
                      DecodeCase{"UnknownRequest", {"XK\x1b\x01"}, {}, true},
                      DecodeCase{
                          "RawTerminalBytesAfterAttaching", {"AKy\x15\x1b[21~"}, {0x1579}, true},
                      DecodeCase{"NothingAfterBroken", {"Aq", "Ky\x15"}, {}, true}),
    [](const auto& info) { return info.param.name; });

TEST(MonitorKeyRecord, IsReadBackAsTheSameKey) {
  MonitorInput input;
  std::vector<std::uint16_t> keys;
  DecodeMonitorInput(input, "A", keys);
  for (const std::uint16_t key : {0x3F00, 0x011B, 0x1B1D, 0xFFFF})
    DecodeMonitorInput(input, host::EncodeKeyRecord(static_cast<std::uint16_t>(key)), keys);
  EXPECT_EQ(keys, (std::vector<std::uint16_t>{0x3F00, 0x011B, 0x1B1D, 0xFFFF}));
}

std::vector<std::uint8_t> Video(char fill) {
  std::vector<std::uint8_t> video(2 * host::kMonitorCells);
  for (std::size_t i = 0; i < video.size(); i += 2) {
    video[i] = static_cast<std::uint8_t>(fill);
    video[i + 1] = 0x07;
  }
  return video;
}

TEST(MonitorScreenUpdate, BuildsTheSameScreenAndSendsOnlyWhatChanged) {
  std::vector<std::uint8_t> video = Video(' ');
  host::SentScreen sent;
  host::DoorScreen screen;
  std::string out;
  host::AppendScreenUpdate(out, video.data(), {3, 4, true}, sent);
  EXPECT_GT(out.size(), 4000u);  // every cell the first time
  host::ReadDoorMessages(screen, out);
  EXPECT_TRUE(screen.frame_done);
  EXPECT_EQ(screen.cells[0], 0x0720);

  out.clear();
  host::AppendScreenUpdate(out, video.data(), {3, 4, true}, sent);
  EXPECT_EQ(out, "");  // nothing changed, nothing sent

  video[2 * 81] = 'A';
  video[2 * 85 + 1] = 0x8E;  // blinking yellow, three cells on: one run
  video[2 * 1999] = 0xDB;    // the last cell
  host::AppendScreenUpdate(out, video.data(), {24, 79, false}, sent);
  EXPECT_EQ(out.size(), (5u + 2 * 5) + (5 + 2) + 4 + 1) << out.size();
  screen.frame_done = false;
  // Bytes arrive in any pieces.
  for (const char c : out) host::ReadDoorMessages(screen, std::string(1, c));
  EXPECT_TRUE(screen.frame_done);
  EXPECT_FALSE(screen.broken);
  EXPECT_EQ(std::memcmp(screen.cells.data(), video.data(), video.size()), 0);
  EXPECT_EQ(screen.cursor.row, 24);
  EXPECT_EQ(screen.cursor.column, 79);
  EXPECT_FALSE(screen.cursor.visible);
}

TEST(MonitorScreenUpdate, MessagesThatAreNotTheDoorsBreakTheReader) {
  for (const std::string& bytes :
       {std::string("Z"), std::string("C\xd0\x07\x01\x00xx", 7),
        std::string("C\x00\x00\x00\x00", 5), std::string("R") + std::string(600, 'x'),
        std::string("S") + std::string(600, 'x') + "\n"}) {
    host::DoorScreen screen;
    host::ReadDoorMessages(screen, bytes);
    EXPECT_TRUE(screen.broken) << bytes.substr(0, 8);
  }
}

TEST(MonitorStatus, FieldsGoThereAndBack) {
  const std::string reply = host::EncodeStatusReply({3, "SAM\tCALLER\n", -2, "in chat"});
  EXPECT_EQ(reply, "S3\tSAM CALLER \t-2\tin chat\n");
  host::DoorScreen screen;
  host::ReadDoorMessages(screen, reply);
  host::DoorStatus status;
  ASSERT_TRUE(host::ParseStatusFields(screen.status, status));
  EXPECT_EQ(status.node, 3);
  EXPECT_EQ(status.caller, "SAM CALLER ");
  EXPECT_EQ(status.minutes_left, -2);
  EXPECT_EQ(status.activity, "in chat");
  for (const char* bad : {"", "3\tSAM\t60", "x\tSAM\t60\tq", "3\tSAM\t60\tq\textra"})
    EXPECT_FALSE(host::ParseStatusFields(bad, status)) << bad;
}

}  // namespace
