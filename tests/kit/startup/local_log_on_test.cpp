/*
 * Runs the local log-on against the emulated machine and checks what it leaves on the screen and
 * in the caller record. Answers are queued with TypeLater before LocalLogOn is called, because the
 * call returns only when its questions are answered. The drop file type set beforehand picks the
 * form: LOCAL asks for name and graphics, LOCAL2 takes the sysop's name and asks nothing. Screen
 * checks read character and attribute cells straight from video memory.
 */
#include "kit/startup/local_log_on.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/state/caller_record.h"
#include "kit/state/output_state.h"
#include "platform/machine/bios.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/memory.h"
#include "tests/fixtures/video_cells.h"
#include "tests/kit/startup/startup_fixture.h"

namespace {

using startup_test::TypeLater;

class LocalLogOnTest : public startup_test::StartUpTest {
 protected:
  // The sysop's names must be in place before the log-on, which builds SysopName from them and,
  // for LOCAL2, the caller's name too.
  void SetUp() override {
    StartUpTest::SetUp();
    kit::Caller.SysopFirstName = "Pat";
    kit::Caller.SysopLastName = "Sysop";
    kit::Caller.DropFileType = "LOCAL";
  }

  // One screen row's characters and the attribute of its first cell.
  static std::string Row(int row) {
    std::string text;
    for (int column = 0; column < 80; ++column)
      text += static_cast<char>(testing_support::Cell(row, column, machine::kColourSegment) & 0xFF);
    // On a blank row the search finds nothing and returns npos; adding 1 wraps it to 0, so the row
    // reads as an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // A cell holds its character in the low byte and its attribute in the high byte.
  static int Attribute(int row, int column) {
    return testing_support::Cell(row, column, machine::kColourSegment) >> 8;
  }
};

TEST_F(LocalLogOnTest, AsksNameAndGraphicsInTheirColours) {
  TypeLater("pat q caller\ryes\r");
  kit::LocalLogOn();
  EXPECT_EQ(Row(0), "Please enter your full complete name? pat q caller");
  EXPECT_EQ(Row(1), "Do you want ANSI graphics (Y/N)? yes");
  EXPECT_EQ(Attribute(0, 0), 0x0E);
  EXPECT_EQ(Attribute(0, 36), 0x0E);  // the "? " belongs to the question
  EXPECT_EQ(Attribute(1, 0), 0x0A);
  // The screen keeps the letters as typed; only the record has them in capitals.
  EXPECT_EQ(kit::Caller.UserName, "PAT Q CALLER");
  EXPECT_EQ(kit::Caller.FirstName, "PAT");
  EXPECT_EQ(kit::Caller.GraphicsMode, 1);
  EXPECT_TRUE(startup_test::AllTyped());
}

TEST_F(LocalLogOnTest, BackspaceEditsTheName) {
  // The backspace takes back the "x", so "pax" becomes "pat" before Enter.
  TypeLater("pax\bt\ry\r");
  kit::LocalLogOn();
  EXPECT_EQ(kit::Caller.UserName, "PAT");
  EXPECT_EQ(Row(0), "Please enter your full complete name? pat");
}

TEST_F(LocalLogOnTest, FillsTheLocalDefaults) {
  // A value other than the expected 8 shows that the log-on really sets this field.
  kit::Caller.DataBits = 7;
  clock_.Set(22, 30);
  TypeLater("x\rn\r");
  kit::LocalLogOn();
  const kit::CallerRecord& c = kit::Caller;
  EXPECT_EQ(c.DataBits, 8);
  EXPECT_EQ(c.SysopName, "Pat Sysop");
  EXPECT_EQ(c.PortSpeed, 1);
  EXPECT_EQ(c.ComPort, 0);
  // The nine letters are filled up with blanks to twelve characters.
  EXPECT_EQ(c.Password.str(), "LOCALUSER   ");
  EXPECT_EQ(c.MemorizedMessage, 0);
  EXPECT_EQ(c.DownloadLimit, 999);
  EXPECT_EQ(c.UserRecordNumber, 0);
  EXPECT_EQ(c.GraphicsMode, 0);
  EXPECT_EQ(c.TimeAllowed, 500);
  // This is 1320 + 30 + 500 = 1850, beyond the 1440 minutes of a day: the minute is not wrapped at
  // midnight.
  EXPECT_EQ(c.TimeOutMinute, 22 * 60 + 30 + 500);
  EXPECT_EQ(c.MinutesLeft, 500);
  EXPECT_EQ(c.DoorStartTime, "22:30");
  EXPECT_EQ(c.PageBellOn, -1);
  EXPECT_EQ(c.CallerAlarmOn, -1);
  EXPECT_EQ(c.DisplayOn, 0);
  EXPECT_EQ(c.PrinterOn, 0);
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.ConferenceNumber, 0);
  EXPECT_EQ(kit::Output.CurrentForeground, 7);
  // Fields the log-on does not fill keep their zero bytes.
  EXPECT_EQ(c.City.str(), std::string(24, '\0'));
  EXPECT_EQ(c.ConferenceList.str(), std::string(50, '\0'));
}

TEST_F(LocalLogOnTest, GraphicsOnlyForAnAnswerBeginningWithY) {
  const struct {
    const char* answer;
    // Only the first character counts, in either case, so a blank before the "y" already means no.
    int graphics;
  } cases[] = {{"y", 1}, {"Yes", 1}, {"", 0}, {"n", 0}, {" y", 0}, {"ja", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // The first Enter answers the name question with nothing; the rest answers the graphics
    // question.
    TypeLater("\r" + std::string(c.answer) + "\r");
    kit::LocalLogOn();
    EXPECT_EQ(kit::Caller.GraphicsMode, c.graphics);
    // An empty name is taken as it is.
    EXPECT_EQ(kit::Caller.UserName, "");
    EXPECT_EQ(kit::Caller.FirstName, "");
    EXPECT_TRUE(startup_test::AllTyped());
  }
}

// No keys are queued here, and the empty first row shows that the name question was not printed.
TEST_F(LocalLogOnTest, SysopFormAsksNothing) {
  kit::Caller.DropFileType = "LOCAL2";
  kit::LocalLogOn();
  EXPECT_EQ(kit::Caller.UserName, "PAT SYSOP");
  EXPECT_EQ(kit::Caller.FirstName, "PAT");
  EXPECT_EQ(kit::Caller.GraphicsMode, 1);
  EXPECT_EQ(Row(0), "");
  EXPECT_FALSE(machine::KeyWaiting());
}

}  // namespace
