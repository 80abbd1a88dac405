// The door exit hands the caller back through the write-back of the drop file's own type.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "kit/state/exit_state.h"
#include "kit/supervision/door_exit.h"
#include "kit/terminal/connection.h"
#include "tests/fixtures/supervision_test.h"

namespace {

class WriteBackDispatchTest : public supervision_test::SupervisionTest {
 protected:
  void SetUp() override {
    SupervisionTest::SetUp();
    old_directory_ = std::filesystem::current_path();
    char pattern[] = "/tmp/visit-dispatch-XXXXXX";
    directory_ = mkdtemp(pattern);
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_directory_);
    std::filesystem::remove_all(directory_);
    SupervisionTest::TearDown();
  }

  // What the exit left in the drop file for a type; nothing when it wrote none.
  std::optional<std::string> WrittenFor(const std::string& type) {
    std::filesystem::remove("DROP.FIL");
    SupervisionTest::SetUp();
    kit::Caller.DropFilePath = "DROP.FIL";
    kit::Caller.DropFileType = type;
    kit::Exit.ExitLine1 = "Bye";
    EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0) << type;
    std::ifstream in("DROP.FIL", std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path old_directory_;
  std::string directory_;
};

TEST_F(WriteBackDispatchTest, EachTypeItsOwnWriteBack) {
  std::map<std::string, std::optional<std::string>> written;
  for (const char* type : {"PCB145", "PCB14", "PCB121", "PCB122", "DOORSYS", "WILDCAT", "RBBS",
                           "LOCAL", "LOCAL2", "DOOR32"}) {
    written[type] = WrittenFor(type);
  }
  for (const char* type : {"PCB145", "PCB14", "PCB121", "DOORSYS", "WILDCAT", "RBBS"}) {
    EXPECT_TRUE(written[type].has_value()) << type;
  }
  EXPECT_FALSE(written["LOCAL"].has_value());
  EXPECT_FALSE(written["LOCAL2"].has_value());
  EXPECT_FALSE(written["DOOR32"].has_value());  // boards never read it back
  // The same layout for the same family, a different one for each other type.
  EXPECT_EQ(written["PCB145"], written["PCB14"]);
  EXPECT_EQ(written["PCB121"], written["PCB122"]);
  EXPECT_NE(written["PCB14"], written["PCB121"]);
  EXPECT_NE(written["DOORSYS"], written["WILDCAT"]);
  EXPECT_NE(written["WILDCAT"], written["RBBS"]);
  EXPECT_NE(written["DOORSYS"], written["RBBS"]);
}

}  // namespace
