#include "kit/startup/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kit::NormaliseCommandLine;
using kit::ParseCommandLine;

TEST(NormaliseCommandLine, SkipsLeadingBlanksCutsAtCrAndUpperCasesLettersOnly) {
  EXPECT_EQ(NormaliseCommandLine("   door conf.cfg local"), "DOOR CONF.CFG LOCAL");
  EXPECT_EQ(NormaliseCommandLine("conf.cfg\rlocal"), "CONF.CFG");
  EXPECT_EQ(NormaliseCommandLine("conf.cfg  "), "CONF.CFG  ");
  EXPECT_EQ(NormaliseCommandLine("\xe4z@[`{"), "\xe4Z@[`{");
  EXPECT_EQ(NormaliseCommandLine("    "), "");
  EXPECT_EQ(NormaliseCommandLine(""), "");
}

struct Case {
  const char* tail;
  const char* name;
  const char* type;  // the type keyword's choice, "" when none
  const char* irq;
  const char* address;
  int locked;
  bool ps2;
  bool network;
  const char* rest;
};

// Each line is one command tail as the board or the sysop types it.
const Case kCases[] = {
    {"door conf.cfg local", "DOOR", "LOCAL", "", "", 0, false, false, "CONF.CFG"},
    {"CONF.CFG", "CONF.CFG", "", "", "", 0, false, false, ""},
    {"LOCAL", "LOCAL", "", "", "", 0, false, false, ""},
    {"LOCAL CONF.CFG", "LOCAL", "", "", "", 0, false, false, "CONF.CFG"},
    {"CONF.CFG SYSOP", "CONF.CFG", "LOCAL2", "", "", 0, false, false, ""},
    {"CONF.CFG RBBS", "CONF.CFG", "RBBS", "", "", 0, false, false, ""},
    {"CONF.CFG DOORSYS WILDCAT", "CONF.CFG", "WILDCAT", "", "", 0, false, false, ""},
    {"CONF.CFG WILDCAT DOORSYS", "CONF.CFG", "WILDCAT", "", "", 0, false, false, ""},
    {"CONF.CFG SYSOP LOCAL", "CONF.CFG", "LOCAL2", "", "", 0, false, false, ""},
    // DOOR32 is tested last of the types.
    {"CONF.CFG DOOR32 WILDCAT LOCAL", "CONF.CFG", "DOOR32", "", "", 0, false, false, ""},
    {"DOOR32.CFG DOORSYS", "DOOR32.CFG", "DOORSYS", "", "", 0, false, false, ""},
    {"CONF.CFG PCB122 PCB121", "CONF.CFG", "PCB122", "", "", 0, false, false, ""},
    {"CONF.CFG LOCKED:38400 IRQ=5", "CONF.CFG", "", "IRQ=5", "", 38400, false, false, ""},
    {"CONF.CFG LOCKED: LOCAL", "CONF.CFG", "LOCAL", "", "", 0, false, false, ""},
    {"CONF.CFG LOCKED:FAST", "CONF.CFG", "", "", "", 0, false, false, ""},
    {"CONF.CFG LOCKED:19200.6", "CONF.CFG", "", "", "", 19201, false, false, ""},
    {"CONF.CFG LOCKED:1E4", "CONF.CFG", "", "", "", 10000, false, false, ""},
    {"CONF.CFG LOCKED:99999999999", "CONF.CFG", "", "", "", 0, false, false, ""},
    {"CONF.CFG LOCKED:1E999", "CONF.CFG", "", "", "", 0, false, false, ""},
    {"CONF.CFG IRQ=5", "CONF.CFG", "", "IRQ=5", "", 0, false, false, ""},
    {"CONF.CFG IRQ=4 ADDR=&H2F8 PS2", "CONF.CFG", "", "IRQ=4", "ADDR=&H2F8", 0, true, false, ""},
    {"CONF.CFG ADDR=&H3E8", "CONF.CFG", "", "", "ADDR=&H3E8", 0, false, false, ""},
    {"CONF.CFG     DOORSYS", "CONF.CFG", "DOORSYS", "", "", 0, false, false, ""},
    {"CONF.CFG NETWORK", "CONF.CFG", "", "", "", 0, false, true, ""},
    // Keywords are found anywhere, not only as words.
    {"CONF.CFG XLOCALX", "CONF.CFG", "LOCAL", "", "", 0, false, false, "XX"},
    {"CONF.CFG FOO BAR", "CONF.CFG", "", "", "", 0, false, false, "FOO BAR"},
    {"", "", "", "", "", 0, false, false, ""},
};

TEST(ParseCommandLine, KeywordTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tail);
    const kit::CommandLine line = ParseCommandLine(NormaliseCommandLine(c.tail));
    EXPECT_EQ(line.ConfigurationName, c.name);
    EXPECT_EQ(line.Keywords.DropFileType, c.type);
    EXPECT_EQ(line.Keywords.IrqOverride, c.irq);
    EXPECT_EQ(line.Keywords.AddressOverride, c.address);
    EXPECT_EQ(line.Keywords.LockedRate, c.locked);
    EXPECT_EQ(line.Keywords.Ps2, c.ps2);
    EXPECT_EQ(line.Keywords.Network, c.network);
    EXPECT_EQ(line.Keywords.Rest, c.rest);
  }
}

// The IRQ token is cut through the blank after it, so what follows closes up; the removals run
// in a fixed order on what the earlier ones left.
TEST(ParseCommandLine, RemovalsWorkOnWhatEarlierOnesLeft) {
  // IRQ= goes first and takes "IRQ=3LOCKED:2400" whole, so no rate is left to find.
  const kit::CommandLine glued = ParseCommandLine("CONF.CFG IRQ=3LOCKED:2400 X");
  EXPECT_EQ(glued.Keywords.IrqOverride, "IRQ=3LOCKED:2400");
  EXPECT_EQ(glued.Keywords.LockedRate, 0);
  EXPECT_EQ(glued.Keywords.Rest, "X");
  // Removing PS2 from the middle joins its neighbours into a keyword found later.
  const kit::CommandLine joined = ParseCommandLine("CONF.CFG LOCPS2AL");
  EXPECT_TRUE(joined.Keywords.Ps2);
  EXPECT_EQ(joined.Keywords.DropFileType, "LOCAL");
}

}  // namespace
