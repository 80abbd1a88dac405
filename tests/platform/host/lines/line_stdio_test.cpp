#include "platform/host/lines/line_stdio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/fixtures/line_test_support.h"

namespace host {
namespace {

using namespace line_test;

std::size_t SendText(machine::Line& line, const std::string& text) {
  const std::size_t n =
      line.Send({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  line.Flush();
  return n;
}

std::string ReceiveText(machine::Line& line) {
  std::uint8_t buffer[256];
  const std::size_t n = line.Receive(buffer);
  return {reinterpret_cast<const char*>(buffer), n};
}

// A board running the door with pipes for its standard input and output.
class StdioPipes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(to_door_), 0);
    ASSERT_EQ(pipe(from_door_), 0);
  }
  void TearDown() override {
    for (int fd : {to_door_[0], to_door_[1], from_door_[0], from_door_[1]})
      if (fd >= 0) close(fd);
  }
  int to_door_[2] = {-1, -1};
  int from_door_[2] = {-1, -1};
};

TEST_F(StdioPipes, BytesBothWaysAndEndOfInputDropsCarrier) {
  StdioLine line(to_door_[0], from_door_[1]);
  EXPECT_EQ(line.InputDescriptor(), to_door_[0]);
  EXPECT_EQ(line.OutputDescriptor(), from_door_[1]);
  EXPECT_EQ(SendText(line, "Hello\r\n"), 7u);
  EXPECT_EQ(ReadAvailable(from_door_[0]), "Hello\r\n");
  EXPECT_EQ(ReceiveText(line), "");  // nothing typed yet: no hang-up
  EXPECT_TRUE(line.Status().dcd);
  WriteAll(to_door_[1], "yes\r");
  EXPECT_EQ(ReceiveText(line), "yes\r");
  close(to_door_[1]);
  to_door_[1] = -1;
  EXPECT_EQ(ReceiveText(line), "");
  EXPECT_FALSE(line.Status().dcd);
  EXPECT_EQ(line.InputDescriptor(), -1);
}

TEST_F(StdioPipes, ABrokenOutputDropsCarrier) {
  StdioLine line(to_door_[0], from_door_[1]);
  close(from_door_[0]);
  from_door_[0] = -1;
  EXPECT_EQ(SendText(line, "anyone there?"), 13u);
  EXPECT_FALSE(line.Status().dcd);
  EXPECT_EQ(line.OutputDescriptor(), -1);
}

// The reader of the door's output went away with keys still waiting on the input: they are
// read, and once the input has nothing more the carrier drops although the input stays open.
TEST_F(StdioPipes, KeysWaitingWhenTheOutputBreaksAreReadBeforeTheCarrierDrops) {
  StdioLine line(to_door_[0], from_door_[1]);
  WriteAll(to_door_[1], "bye\r");
  close(from_door_[0]);
  from_door_[0] = -1;
  EXPECT_EQ(SendText(line, "anyone there?"), 13u);
  EXPECT_EQ(line.OutputDescriptor(), -1);
  EXPECT_TRUE(line.Status().dcd);
  EXPECT_EQ(ReceiveText(line), "bye\r");
  EXPECT_EQ(ReceiveText(line), "");
  EXPECT_FALSE(line.Status().dcd);
  EXPECT_EQ(line.InputDescriptor(), -1);
}

TEST_F(StdioPipes, TheDescriptorsAreGivenBackBlocking) {
  { StdioLine line(to_door_[0], from_door_[1]); }
  EXPECT_EQ(fcntl(to_door_[0], F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(fcntl(from_door_[1], F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace host
