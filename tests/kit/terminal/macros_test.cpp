/*
 * Checks the values that @...@ macros stand for, first straight from MacroValue and then inside
 * coded text on the local screen. The fixture fills one caller record, and the values are read
 * from it, the clock and the time account. The exact spacing matters, because it is what the
 * caller sees.
 */
#include "kit/terminal/macros.h"

#include <gtest/gtest.h>

#include "kit/state/text_utility_state.h"
#include "kit/terminal/output.h"
#include "platform/machine/text_colours.h"
#include "tests/kit/terminal/terminal_fixture.h"

namespace {

using kit::Caller;

class MacrosTest : public terminal_test::TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    Caller.UserName = "JOHN Q. PUBLIC";
    Caller.FirstName = "JOHN";
    Caller.City = "Dallas";
    Caller.DataPhone = "214-555-0100";
    Caller.HomePhone = "214-555-0199";
    Caller.LastDateOn = "06-01-26";
    Caller.SecurityLevel = 10;
    Caller.TimesOn = 42;
    Caller.FilesUploaded = 3;
    Caller.FilesDownloaded = -4;
    // Shown by @KBLEFT@ as 1: 1500 / 1024 is 1.46, and the fraction is dropped.
    Caller.BytesLeft = 1500;
    // More than 32 bits can hold, and it must still print in full without an exponent.
    Caller.DownloadTotal = 12345678901.0;
    Caller.UploadTotal = 0;
    Caller.DownloadLimit = 999;
    Caller.NodeNumber = 7;
    Caller.BoardName = "Quorvane BBS";
  }
};

TEST_F(MacrosTest, DataMacros) {
  // Numbers carry a leading space where a minus sign would stand, so 42 gives " 42" but -4 gives
  // "-4". Fixed fields are padded, the city to 24 and the last date to 20 characters, while fields
  // never filled hold zero bytes. Lower case, a missing closing @ and unknown names give an empty
  // value.
  const std::pair<const char*, std::string> cases[] = {
      {"@BYTESLEFT@", " 1500"},
      {"@BYTELIMIT@", " 999"},
      {"@CITY@", "Dallas" + std::string(18, ' ')},
      {"@DATAPHONE@", "214-555-0100 "},
      {"@DLBYTES@", " 12345678901"},
      {"@DLFILES@", "-4"},
      {"@EXPDATE@", std::string(20, '\0')},
      {"@FIRSTU@", "JOHN"},
      {"@HOMEPHONE@", "214-555-0199 "},
      {"@KBLEFT@", " 1"},
      {"@LASTDATEON@", "06-01-26" + std::string(12, ' ')},
      {"@LASTTIMEON@", std::string(5, '\0')},
      {"@MINLEFT@", " 30"},
      {"@NUMTIMESON@", " 42"},
      {"@SECURITY@", " 10"},
      {"@TIMELEFT@", " 30"},
      {"@UPBYTES@", " 0"},
      {"@UPFILES@", " 3"},
      {"@USER@", "JOHN Q. PUBLIC"},
      {"@BOARDNAME@", "Quorvane BBS"},
      {"@NODE@", " 7"},
      {"@SYSDATE@", "06-15-2026"},
      {"@SYSTIME@", "10:00"},
      {"@user@", ""},
      {"@USER", ""},
      {"@NOSUCH@", ""},
  };
  for (const auto& [token, value] : cases) EXPECT_EQ(kit::MacroValue(token), value) << token;
}

TEST_F(MacrosTest, FirstNameGoesThroughTheNameCommand) {
  // This macro overwrites the command, input and result of the text utility, so a value left there
  // does not survive it.
  EXPECT_EQ(kit::MacroValue("@FIRST@"), "John");
  EXPECT_EQ(kit::Utility.UtilityCommand, "NAME");
  EXPECT_EQ(kit::Utility.UtilityInput, "JOHN");
  EXPECT_EQ(kit::Utility.UtilityResult, "John");
}

TEST_F(MacrosTest, ValuesAreLookedUpEachTimeAndShownLiterally) {
  Caller.UserName = "A@X0C@@B";
  kit::LocalSetColour(machine::kLightGrey, machine::kBlack);
  kit::WriteCodedText("@USER@ @CITY@|@USER@");
  EXPECT_EQ(Shown(1), "A@X0C@@B Dallas                  |A@X0C@@B");
  // Light grey here means that the 0C inside the name did not act as a colour code.
  EXPECT_EQ(Attr(1, 1), machine::kLightGrey);
  EXPECT_EQ(Attr(1, 60), machine::kLightGrey);
}

TEST_F(MacrosTest, UnfilledFixedFieldWritesZeroBytes) {
  kit::WriteCodedText("[@LASTTIMEON@]");
  int row = 0, column = 0;
  Cursor(row, column);
  // Two brackets and five zero bytes make seven characters, so the cursor stands in column 8: a
  // zero byte takes a column like any other.
  EXPECT_EQ(column, 8);
  EXPECT_EQ(Text(1, 1, 7), std::string("[") + std::string(5, '\0') + "]");
}

TEST_F(MacrosTest, ClearScreenInTheMiddleOfAText) {
  kit::WriteCodedText("before\r\nmore lines\r\n");
  kit::WriteCodedText("one@CLS@two");
  EXPECT_EQ(Shown(1), "two");
  EXPECT_EQ(Shown(2), "");
}

}  // namespace
