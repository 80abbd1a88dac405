#include "kit/startup/door_startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "kit/basics/file_exists.h"
#include "kit/basics/text_edits.h"
#include "kit/state/caller_record.h"
#include "kit/state/door_settings.h"
#include "kit/state/host_services.h"
#include "kit/state/input_settings.h"
#include "kit/state/kit_state.h"
#include "kit/state/output_state.h"
#include "platform/dos/services.h"
#include "platform/machine/machine.h"
#include "platform/machine/text_colours.h"
#include "support/video/window_driver.h"
#include "tests/kit/startup/startup_fixture.h"

namespace {

using startup_test::StartUpTest;

// The tests here do not create the door.sys it names, so a run that gets past the configuration
// ends in the reader, after the settings have been made.
const char kConfiguration[] = "door.sys\r\nQuorvane Test Board\r\nPat\r\nSysop\r\n";
const std::string kExamples =
    "Example: DOOR DOORCONF.CFG        (for local or remote use)\n"
    "         DOOR DOORCONF.CFG LOCAL  (for local mode use)\n";

using DoorStartUpTest = StartUpTest;

TEST_F(DoorStartUpTest, UsageErrorsShowTheirTextAndEndWithZero) {
  // The file exists, so "local conf.cfg" fails for its word order, the first word being taken as
  // the file's name, and not because nothing was found.
  WriteFile("conf.cfg", kConfiguration);
  const struct {
    const char* tail;
    std::string shown;
  } cases[] = {
      {"", "No configuration file given!\n" + kExamples},
      {"    ", "No configuration file given!\n" + kExamples},
      {"\rconf.cfg", "No configuration file given!\n" + kExamples},
      {"LOCAL", "Must still include a configuration file for local mode use!\n" + kExamples},
      {"local conf.cfg",
       "Must still include a configuration file for local mode use!\n" + kExamples},
      {"missing.cfg local", "Configuration file ( MISSING.CFG ) not found!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    // Cleared for each case, so that an empty board name below speaks for this run and not for an
    // earlier one.
    kit::Caller = {};
    EXPECT_EQ(StartUp(c.tail), 0);
    EXPECT_EQ(messages_, c.shown);
    // Nothing was read.
    EXPECT_EQ(kit::Caller.BoardName, "");
  }
}

TEST_F(DoorStartUpTest, UnusableConfigurationFilesAreNamedAndEndWithZero) {
  WriteFile("short.cfg", "DOOR.SYS\r\nBoard\r\nPat\r\n");
  WriteFile("empty.cfg", "");
  std::filesystem::create_directory(directory_ + "/folder.cfg");
  // An ordinary open for reading waits until a writer comes, so a mistake here would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo((directory_ + "/pipe.cfg").c_str(), 0600), 0);
  const struct {
    const char* tail;
    const char* shown;
  } cases[] = {
      {"short.cfg", "Configuration file ( SHORT.CFG ) has fewer than four lines!\n"},
      {"empty.cfg local", "Configuration file ( EMPTY.CFG ) has fewer than four lines!\n"},
      {"folder.cfg", "Configuration file ( FOLDER.CFG ) could not be read!\n"},
      // Nobody writes into the pipe: the read must not wait for that.
      {"pipe.cfg", "Configuration file ( PIPE.CFG ) could not be read!\n"},
      // The directory search answers "path not found" as found; the read does not.
      {"nodir\\conf.cfg", "Configuration file ( NODIR\\CONF.CFG ) not found!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    kit::Caller = {};
    EXPECT_EQ(StartUp(c.tail), 0);
    EXPECT_EQ(messages_, c.shown);
    EXPECT_EQ(kit::Caller.DropFilePath, "");
  }
}

// While it lives, the process works with the rights of user nobody when it runs as root, who
// reads every file; the real user stays root, so the end of the scope can switch back.
class AsNobodyWhenRoot {
 public:
  AsNobodyWhenRoot() : switched_(geteuid() == 0 && setegid(65534) == 0 && seteuid(65534) == 0) {}
  ~AsNobodyWhenRoot() {
    if (switched_ && seteuid(0) == 0) setegid(0);
  }
  AsNobodyWhenRoot(const AsNobodyWhenRoot&) = delete;
  AsNobodyWhenRoot& operator=(const AsNobodyWhenRoot&) = delete;
  bool switched() const { return switched_; }

 private:
  bool switched_;
};

TEST_F(DoorStartUpTest, UnreadableFileIsNamed) {
  WriteFile("locked.cfg", kConfiguration);
  namespace fs = std::filesystem;
  fs::permissions(directory_ + "/locked.cfg", fs::perms::none);
  // The folder is open to everyone, so that what keeps the reader out is the file alone.
  fs::permissions(directory_, fs::perms::all);
  std::optional<int> exit_code;
  {
    const AsNobodyWhenRoot nobody;
    ASSERT_TRUE(nobody.switched() || geteuid() != 0);
    exit_code = StartUp("locked.cfg");
  }
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(messages_, "Configuration file ( LOCKED.CFG ) could not be read!\n");
}

// A drive letter without a directory gets its own message, naming the variable to set, in place of
// "not found".
TEST_F(DoorStartUpTest, UnmappedDriveIsNamed) {
  EXPECT_EQ(StartUp("q:\\conf.cfg"), 0);
  EXPECT_EQ(messages_,
            "Drive Q: is not mapped; set TQ_DRIVE_Q to the directory that stands for it.\n");
}

// The type is decided before the reader runs; the reader then ends the program on the missing
// drop file (or, for the local types, on the missing console), which is all these cases need.
TEST_F(DoorStartUpTest, DropFileTypeFromPathAndKeywords) {
  ReinstallDos(false, directory_);
  const struct {
    const char* first_line;
    const char* tail;
    const char* type;
  } cases[] = {
      {"C:\\BBS\\DOOR.SYS", "conf.cfg", "DOORSYS"},
      {"C:\\BBS\\DOOR.SYS", "conf.cfg rbbs", "RBBS"},
      {"C:\\DORINFO\\DOOR.SYS", "conf.cfg", "RBBS"},
      {"C:\\BBS\\USERS.DAT", "conf.cfg", "PCB14"},
      {"c:\\pcb\\pcboard.sys", "conf.cfg", "PCB14"},
      {"C:\\WC\\CALLINFO.BBS", "conf.cfg", "WILDCAT"},
      {"C:\\BBS\\DOOR.SYS", "CONF.CFG DOORSYS WILDCAT", "WILDCAT"},
      {"C:\\BBS\\DOOR.SYS", "CONF.CFG WILDCAT DOORSYS", "WILDCAT"},
      {"C:\\BBS\\DOOR.SYS", "conf.cfg pcb121", "PCB121"},
      {"C:\\BBS\\DOOR.SYS", "conf.cfg     local", "LOCAL"},
      {"C:\\BBS\\DOOR.SYS", "conf.cfg sysop", "LOCAL2"},
      {"c:\\bbs\\door32.sys", "conf.cfg", "DOOR32"},
      {"C:\\BBS\\DOOR.SYS", "conf.cfg door32", "DOOR32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first_line) + " / " + c.tail);
    kit::Caller = {};
    WriteFile("conf.cfg", std::string(c.first_line) + "\r\nBoard\r\nPat\r\nSysop\r\n");
    EXPECT_EQ(StartUp(c.tail), 0);
    EXPECT_EQ(kit::Caller.DropFileType, c.type);
    // A path from the configuration is stored in upper case, unlike one handed over by the board,
    // which the next test covers.
    EXPECT_EQ(kit::Caller.DropFilePath, kit::UpperCase(c.first_line));
  }
}

// A path the board gives outside the configuration takes the place of its first line, with its
// case; its name decides the type.
TEST_F(DoorStartUpTest, DropFilePathFromTheBoard) {
  const struct {
    const char* path;
    const char* tail;
    const char* type;
  } cases[] = {
      {"Local/Sysop/door32.sys", "conf.cfg", "DOOR32"},
      {"node2/Door.Sys", "conf.cfg", "DOORSYS"},
      {"node2/Door.Sys", "conf.cfg wildcat", "WILDCAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    kit::ResetKitState();
    // Set after the reset, so that the reset cannot wipe it.
    kit::Host.DropFilePath = c.path;
    // This path alone would give PCB14, which no case expects, so a type taken from the
    // configuration by mistake would show.
    WriteFile("conf.cfg", "C:\\BBS\\PCBOARD.SYS\r\nBoard\r\nPat\r\nSysop\r\n");
    EXPECT_EQ(StartUp(c.tail), 0);
    EXPECT_EQ(kit::Caller.DropFileType, c.type);
    EXPECT_EQ(kit::Caller.DropFilePath, c.path);
    EXPECT_EQ(messages_, std::string("Could not find ( ") + c.path + " )!\n");
  }
}

TEST_F(DoorStartUpTest, LocalRunsNeedTheConsole) {
  WriteFile("conf.cfg", kConfiguration);
  for (const char* tail : {"conf.cfg local", "conf.cfg sysop"}) {
    SCOPED_TRACE(tail);
    EXPECT_EQ(StartUp(tail), 0);
    EXPECT_EQ(messages_, "Local mode needs the sysop's console, but this door has no terminal!\n");
    // The run stops before a local caller is made up, so there is no name yet.
    EXPECT_EQ(kit::Caller.UserName, "");
  }
}

// A drop file that makes the call local, with no console to take it: the board's log of the
// door's standard error hears of it, with what would make it the remote call it may be.
TEST_F(DoorStartUpTest, ALocalCallOnAHeadlessConsoleIsTold) {
  WriteFile("conf.cfg", "door32.sys\r\nBoard\r\nPat\r\nSysop\r\n");
  WriteFile("door32.sys", "0\n-1\n38400\nBoard v1\n7\nSam Caller\nsam\n20\n45\n1\n2\n");
  EXPECT_EQ(StartUp("conf.cfg"), std::nullopt);
  EXPECT_EQ(kit::Caller.PortSpeed, 1);
  EXPECT_EQ(messages_,
            "A local call ( DOOR32.SYS ), but the console is headless: nobody here can answer it. "
            "No line is attached to COM1; set TQ_COM1 (a device, stdio, fd:N, tcp:HOST:PORT, "
            "listen:HOST:PORT or unix:PATH).\n");
}

TEST_F(DoorStartUpTest, ConfigurationLinesAndKitDefaults) {
  WriteFile("conf.cfg", kConfiguration);
  // The 59 seconds are dropped: the call time is 09:41, not rounded to 09:42.
  clock_.Set(9, 41, 59);
  // The result is not checked, as the run ends on the missing drop file; what counts is the state
  // it leaves behind.
  StartUp("conf.cfg LOCKED:38400 IRQ=5");
  EXPECT_EQ(kit::Caller.DropFilePath, "DOOR.SYS");
  EXPECT_EQ(kit::Caller.BoardName, "Quorvane Test Board");
  EXPECT_EQ(kit::Caller.SysopFirstName, "Pat");
  EXPECT_EQ(kit::Caller.SysopLastName, "Sysop");
  EXPECT_EQ(kit::Settings.LockedRate, 38400);
  EXPECT_EQ(kit::Settings.VideoSegment, 0xB800);
  EXPECT_EQ(kit::Settings.NetworkMode, 0);
  EXPECT_EQ(kit::Caller.CallTime.str(), "09:41");
  EXPECT_EQ(kit::Input.InputColour, machine::kLightCyan);
  EXPECT_EQ(kit::Input.EchoMask, "");
  EXPECT_EQ(kit::Input.KeyboardTimeout, 300);
  ASSERT_EQ(kit::Input.AllowedKeys.size(), 255u);
  // Every code but NUL is allowed, with key n at index n - 1. The cast to unsigned matters for
  // codes above 127, which a signed char would show as negative numbers.
  for (int i = 0; i < 255; ++i)
    EXPECT_EQ(static_cast<unsigned char>(kit::Input.AllowedKeys[i]), i + 1);
  EXPECT_EQ(kit::Input.AllKeys, kit::Input.AllowedKeys);
  EXPECT_EQ(kit::Output.CurrentWindow, 1);
  // Both windows exist: the status area is the last two rows.
  int row = 0, column = 0, error = 0;
  video::GetCursor(2, row, column, error);
  EXPECT_EQ(error, video::kOk);
  // Row 2, column 80 is the far corner of the status area, so success shows its full size and not
  // just that it exists.
  video::SetCursor(2, 2, 80, error);
  EXPECT_EQ(error, video::kOk);
  video::GetCursor(1, row, column, error);
  EXPECT_EQ(error, video::kOk);
}

// The keyword and the sharing installed in DOS both turn network mode on, but only sharing raises
// the retries from 3 to 5. The order of the runs matters: the plain one and the keyword one must
// come before sharing is installed.
TEST_F(DoorStartUpTest, SharingMeansNetworkModeAndItsRetrySetting) {
  WriteFile("conf.cfg", kConfiguration);
  StartUp("conf.cfg");
  EXPECT_EQ(kit::Settings.NetworkMode, 0);
  EXPECT_EQ(dos::CurrentShareRetry().retries, 3);

  StartUp("conf.cfg network");
  EXPECT_EQ(kit::Settings.NetworkMode, 1);
  EXPECT_EQ(dos::CurrentShareRetry().retries, 3);

  ReinstallDos(true);
  // No keyword this time, so network mode can come from sharing alone.
  StartUp("conf.cfg");
  EXPECT_EQ(kit::Settings.NetworkMode, 1);
  EXPECT_EQ(dos::CurrentShareRetry().retries, 5);
  EXPECT_EQ(dos::CurrentShareRetry().delay, 2);
}

TEST_F(DoorStartUpTest, MonochromeAdapterMovesTheVideoSegment) {
  // The adapter is set before start-up, which looks at it once to choose between the colour
  // segment B800 and the monochrome B000.
  machine::PowerOn({.monochrome = true});
  WriteFile("conf.cfg", kConfiguration);
  StartUp("conf.cfg");
  EXPECT_EQ(kit::Settings.VideoSegment, 0xB000);
}

TEST_F(DoorStartUpTest, FileExistsFindsFilesAndFoldersButNotMissingNames) {
  WriteFile("here.cfg", "x");
  std::filesystem::create_directory(directory_ + "/folder");
  int result = 0;
  // -1 means found and 0 absent. The name is given in upper case, though the file on disk has a
  // lower-case one.
  kit::FileExists("HERE.CFG", result);
  EXPECT_EQ(result, -1);
  kit::FileExists("FOLDER", result);
  EXPECT_EQ(result, -1);
  // The variable still holds -1 from the folder, so the call must really write the 0; the last
  // call in turn has to replace that 0.
  kit::FileExists("MISSING.CFG", result);
  EXPECT_EQ(result, 0);
  // DOS answers "path not found" for a missing folder, and only 2 and 18 mean absent.
  kit::FileExists("NODIR\\X.CFG", result);
  EXPECT_EQ(result, -1);
}

}  // namespace
