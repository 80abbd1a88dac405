// The whole visit as the sysop makes it: the real quips binary on an 80x25 terminal (a tmux
// pane), the example configuration, SYSOP mode, the door's files in a fresh directory.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "door_texts.h"
#include "tmux_session.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::ShellQuote;
using door_test::TmuxSession;

const std::string kConfiguration = std::string(QUIPS_SOURCE_DIR) + "/examples/DOORCONF.CFG";

// The example board's name, "Quorvane Test Board", framed: 19 + 27 characters wide.
const std::string kTop = " " + [] {
  std::string bar;
  // 45 blocks after the leading blank give 46 columns, as in the title: the blank, then 3 frame
  // characters, 19 for the board's name, 3 more, 17 for "Interesting Quips" and 3 to close.
  for (int i = 0; i < 45; ++i) bar += "\u2584";
  return bar;
}();
// The blanks within the board's name and within "Interesting Quips" are drawn as horizontal lines,
// so the title is one unbroken frame.
const std::string kTitle =
    " \u251c\u2534\u2500Quorvane\u2500Test\u2500Board\u252c\u2500\u2534Interesting\u2500Quips"
    "\u2500\u252c\u2524";
const std::string kBottom = " " + [] {
  std::string bar;
  for (int i = 0; i < 45; ++i) bar += "\u2580";
  return bar;
}();

// Empty rows are kept, so an index here is the 0-based row of the screen.
std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// Both ends are included: "quip ", 1, 2 gives "quip 1\r\nquip 2\r\n".
std::string Lines(const std::string& prefix, int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

// Builds the log that belongs to Lines("quip ", first, last): two lines for each quip, the caller
// with date and time, then the quip after one blank.
std::string Pairs(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += "CALLER " + std::to_string(i) + " 01-02-2026 10:00:00\r\n quip " + std::to_string(i) +
            "\r\n";
  }
  return text;
}

class Visit : public ::testing::Test {
 protected:
  // Starts the door and waits for its question.
  void StartAtTheQuestion() {
    // SYSOP mode goes to the question without asking for a name. The configuration is read from
    // the source tree, while the quip files land in the session's directory, where the shell runs.
    session_.Run(ShellQuote(QUIPS_BINARY) + " " + ShellQuote(kConfiguration) + " SYSOP");
    ASSERT_TRUE(session_.WaitFor(kAddLinePrompt)) << session_.Screen();
  }
  // Answers Y and types the quip.
  void AddQuip(const std::string& quip) {
    session_.Type("y");
    ASSERT_TRUE(session_.WaitFor(kEnterQuip)) << session_.Screen();
    // A few keys at a time, as fingers type: the PC's keyboard buffer holds only 15.
    for (std::size_t typed = 0; typed < quip.size(); typed += 10) {
      session_.Type(quip.substr(typed, 10));
      // Waits for everything typed so far, not just the last piece. A quip of 24 characters goes
      // in pieces of 10, 10 and 4, and the screen must show 10, 20 and then 24 of them after the
      // ">".
      std::string shown = ">" + quip.substr(0, typed + 10);  // the screen drops trailing blanks
      // The ">" is never a blank, so at least that much stays: five blanks leave ">" alone to wait
      // for.
      shown.erase(shown.find_last_not_of(' ') + 1);
      ASSERT_TRUE(session_.WaitFor(shown)) << session_.Screen();
    }
    session_.Key("Enter");
    EXPECT_EQ(session_.ExitStatus(), 0) << session_.Screen();
  }

  // Googletest builds a new fixture for each test, so each one starts with its own shell and an
  // empty directory.
  TmuxSession session_;
};

TEST_F(Visit, EmptyStoreShowsTheFrameThenTheQuestion) {
  StartAtTheQuestion();
  const std::vector<std::string> rows = Rows(session_.Screen());
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], kTop);
  EXPECT_EQ(rows[2], kTitle);
  EXPECT_EQ(rows[3], kBottom);
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], kAddLinePrompt);
  session_.Type("n");
  EXPECT_EQ(session_.ExitStatus(), 0);
  EXPECT_EQ(session_.FileText("qv-quips.qps"), "");
  EXPECT_EQ(session_.FileText("qv-quips.log"), "");
}

TEST_F(Visit, StatusRows) {
  StartAtTheQuestion();
  const std::vector<std::string> rows = Rows(session_.Screen());
  ASSERT_GE(rows.size(), 25u);
  // The whole row must match, so the counts of blanks fix the columns too. Either 500 or 499
  // minutes will do, since a minute may pass between the start and the look at the screen.
  EXPECT_TRUE(std::regex_match(rows[23], std::regex("   \\(Local\\) PAT SYSOP {19}\\(BA\\) {2}"
                                                    "\\(GR\\) {12}Timeleft :  (500|499)")))
      << rows[23];
  // The two times depend on when the test runs, so only their shape is checked.
  EXPECT_TRUE(std::regex_match(rows[24], std::regex(" Thornquiver 4\\.0C {12}Quorvane BBS Quips "
                                                    "1\\.00 {15}\\d\\d:\\d\\d \\d\\d:\\d\\d")))
      << rows[24];
  session_.Key("Escape");  // any key but Y is no
  EXPECT_EQ(session_.ExitStatus(), 0);
}

// Seventeen quips fill rows 4 to 20 of the screen. Adding one more must drop quip 1 and its two
// log lines, leaving 2 to 17 and the new one in both files; if only one file lost its oldest
// entry, quips and callers would no longer line up.
TEST_F(Visit, FullStoreDropsTheOldestAndKeepsPairsAligned) {
  session_.WriteFile("qv-quips.qps", Lines("quip ", 1, 17));
  session_.WriteFile("qv-quips.log", Pairs(1, 17));
  StartAtTheQuestion();
  const std::vector<std::string> rows = Rows(session_.Screen());
  EXPECT_EQ(rows[4], "\"quip 1\"");
  EXPECT_EQ(rows[20], "\"quip 17\"");
  AddQuip("Last one in, \"first\" out");

  EXPECT_EQ(session_.FileText("qv-quips.qps"),
            Lines("quip ", 2, 17) + "Last one in, \"first\" out\r\n");
  const std::string log = session_.FileText("qv-quips.log");
  ASSERT_TRUE(log.starts_with(Pairs(2, 17))) << log;
  // Only the part after the 16 kept pairs is matched by pattern, as its date and time cannot be
  // known beforehand.
  EXPECT_TRUE(std::regex_match(log.substr(Pairs(2, 17).size()),
                               std::regex("PAT SYSOP \\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\r\n"
                                          " Last one in, \"first\" out\r\n")))
      << log;
}

TEST_F(Visit, QuipOfBlanksStoresNothing) {
  StartAtTheQuestion();
  // The five blanks are typed and entered like any quip, yet neither file gets a line, not even a
  // caller's line in the log.
  AddQuip("     ");
  EXPECT_EQ(session_.FileText("qv-quips.qps"), "");
  EXPECT_EQ(session_.FileText("qv-quips.log"), "");
}

TEST_F(Visit, ColourCodeInAQuipActsWhenListed) {
  session_.WriteFile("qv-quips.qps", "plain @X0Cred rest\r\n");
  StartAtTheQuestion();
  // The four characters of the code are gone from the listed row; only their effect on the colour
  // remains.
  EXPECT_EQ(Rows(session_.Screen())[4], "\"plain red rest\"");
  const std::string coloured = session_.Screen(true);
  const std::size_t red = coloured.find("red rest");
  ASSERT_NE(red, std::string::npos) << coloured;
  // tmux shows the PC's light red as its bright red, set between "plain " and "red rest".
  const std::size_t plain = coloured.rfind("plain", red);
  // Searching backwards from "red rest" finds the nearest such sequence. It has to come after
  // "plain", or the colour could have been set by something drawn earlier.
  const std::size_t light_red = coloured.rfind("\x1b[91m", red);
  ASSERT_NE(plain, std::string::npos);
  EXPECT_TRUE(light_red != std::string::npos && light_red > plain) << coloured;
  session_.Type("n");
  EXPECT_EQ(session_.ExitStatus(), 0);
  EXPECT_EQ(session_.FileText("qv-quips.qps"), "plain @X0Cred rest\r\n");
}

TEST_F(Visit, QuipTypedWithACodeIsStoredAsTyped) {
  StartAtTheQuestion();
  // AddQuip waits for the typed text on the screen, so this also shows that the code appears
  // letter by letter during input and does not act there.
  AddQuip("hot @X0Ctip");
  EXPECT_EQ(session_.FileText("qv-quips.qps"), "hot @X0Ctip\r\n");
}

}  // namespace
