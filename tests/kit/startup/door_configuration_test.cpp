/*
 * Checks how the bytes of a configuration file become the door's settings, and how the drop file's
 * path picks its type. The parser works on a string and fills a record the caller passes in, so no
 * file is needed here. Its return value tells whether the four required lines were there; lines
 * after them land in LaterLines. The type is chosen by a separate function that takes the path
 * alone.
 */
#include "kit/startup/door_configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::DoorConfiguration;
using kit::ParseDoorConfiguration;

TEST(ParseDoorConfiguration, TakesFourLinesUpperCasingOnlyThePath) {
  DoorConfiguration c;
  ASSERT_TRUE(
      ParseDoorConfiguration("c:\\pcb\\pcboard.sys\r\nMy Board\r\nPat\r\nSysop\r\nmore\r\n", c));
  EXPECT_EQ(c.DropFilePath, "C:\\PCB\\PCBOARD.SYS");
  EXPECT_EQ(c.BoardName, "My Board");
  EXPECT_EQ(c.SysopFirstName, "Pat");
  EXPECT_EQ(c.SysopLastName, "Sysop");
  EXPECT_EQ(c.LaterLines, std::vector<std::string>{"more"});
}

// The lines after the fourth are the host's settings: kept whole, never cut as the four are.
TEST(ParseDoorConfiguration, KeepsTheLaterLinesWhole) {
  DoorConfiguration c;
  // This makes a line of 412 characters, 12 for the key, the equals sign and the slash plus 400
  // for the folder.
  const std::string setting = "TQ_DRIVE_C=/" + std::string(400, 'd');
  // The blank fifth line is kept as an empty entry, so the setting comes second.
  ASSERT_TRUE(ParseDoorConfiguration("DOOR.SYS\nB\nP\nS\n\n" + setting + "\r\n", c));
  EXPECT_EQ(c.LaterLines, (std::vector<std::string>{"", setting}));
  // The same record is filled again: the later lines of the first parse must go, and the line end
  // after "S" starts no empty fifth line.
  ASSERT_TRUE(ParseDoorConfiguration("DOOR.SYS\nB\nP\nS\n", c));
  EXPECT_TRUE(c.LaterLines.empty());
}

TEST(ParseDoorConfiguration, AcceptsBareLineEndsAndAnUnendedLastLine) {
  DoorConfiguration c;
  // A line feed ends the first line, a lone carriage return the second, and the end of the text
  // the fourth.
  ASSERT_TRUE(ParseDoorConfiguration("door.sys\nBoard\rPat\nSysop", c));
  EXPECT_EQ(c.DropFilePath, "DOOR.SYS");
  EXPECT_EQ(c.BoardName, "Board");
  EXPECT_EQ(c.SysopLastName, "Sysop");
}

TEST(ParseDoorConfiguration, FewerThanFourLinesIsRefused) {
  DoorConfiguration c;
  EXPECT_FALSE(ParseDoorConfiguration("", c));
  // The line end after "Pat" does not open a fourth, empty line.
  EXPECT_FALSE(ParseDoorConfiguration("DOOR.SYS\r\nBoard\r\nPat\r\n", c));
}

TEST(ParseDoorConfiguration, EmptyLinesCountAndBinaryBytesStay) {
  DoorConfiguration c;
  // The length is given because the text holds a zero byte, at which a plain C string would stop:
  // 4 bytes of empty lines, 4 of name, 4 of line ends.
  const std::string bytes("\r\n\r\nP\0t\xff\r\n\r\n", 12);
  ASSERT_TRUE(ParseDoorConfiguration(bytes, c));
  EXPECT_EQ(c.DropFilePath, "");
  EXPECT_EQ(c.SysopFirstName, std::string("P\0t\xff", 4));
  EXPECT_EQ(c.SysopLastName, "");
}

TEST(ParseDoorConfiguration, LongLinesAreCutAndOnlyTheFirstBytesAreLookedAt) {
  DoorConfiguration c;
  const std::string long_name(1000, 'b');
  ASSERT_TRUE(ParseDoorConfiguration("DOOR.SYS\r\n" + long_name + "\r\nPat\r\nSysop\r\n", c));
  EXPECT_EQ(c.BoardName, std::string(kit::kMaxConfigurationLine, 'b'));
  // Four lines that only end beyond the bytes read are not a configuration.
  EXPECT_FALSE(ParseDoorConfiguration(
      std::string(kit::kMaxConfigurationBytes, 'x') + "\r\nB\r\nP\r\nS\r\n", c));
}

TEST(DropFileTypeFromPath, NameDecidesAndDorinfoAnywhereComesLast) {
  // DORINFO anywhere in the path overrides even a DOOR.SYS or DOOR32.SYS at its end, while a name
  // that is not recognised falls back to PCB14.
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", "PCB14"},
      {"C:\\BBS\\DOOR.SYS", "DOORSYS"},
      {"DOOR.SYS", "DOORSYS"},
      {"C:\\WC\\CALLINFO.BBS", "WILDCAT"},
      {"C:\\RBBS\\DORINFO1.DEF", "RBBS"},
      {"/BBS/NODE1/DOOR32.SYS", "DOOR32"},
      {"C:\\DORINFO\\DOOR32.SYS", "RBBS"},
      {"C:\\DORINFO\\DOOR.SYS", "RBBS"},
      {"C:\\BBS\\USERS.DAT", "PCB14"},
      {"", "PCB14"},
      {"C:\\BBS\\DOOR.SYS.BAK", "PCB14"},
      {"OOR.SYS", "PCB14"},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::DropFileTypeFromPath(c.path), c.type) << c.path;
}

}  // namespace
