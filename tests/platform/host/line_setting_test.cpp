/*
 * Feeds setting strings for a serial line to the parser and compares each resulting field, or the
 * exact error text, with a table. A value is a kind with its address, followed by options after
 * commas. The first test covers accepted values and the second refused ones, along with the text
 * that puts the variable's name in front of a value.
 */
#include "platform/host/line_setting.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(LineSetting, ReadsEveryKindWithItsOptions) {
  struct Case {
    const char* value;
    LineKind kind;
    const char* path_or_host;
    const char* port;
    // Stays -1 for every kind but fd:N, so that descriptor 0 can be told from none.
    int descriptor;
    bool telnet;
    bool paced;
    bool utf8;
  };
  const Case cases[] = {
      {"/dev/ttyS0", LineKind::kDevice, "/dev/ttyS0", "", -1, false, false, false},
      {"/dev/pts/3,paced", LineKind::kDevice, "/dev/pts/3", "", -1, false, true, false},
      {"stdio", LineKind::kStdio, "", "", -1, false, false, false},
      {"fd:0", LineKind::kDescriptor, "", "", 0, false, false, false},
      {"fd:17,telnet", LineKind::kDescriptor, "", "", 17, true, false, false},
      {"tcp:bbs.example:2323", LineKind::kConnect, "bbs.example", "2323", -1, false, false, false},
      {"tcp:[::1]:23,telnet,paced", LineKind::kConnect, "::1", "23", -1, true, true, false},
      {"listen:127.0.0.1:0,paced,telnet", LineKind::kListen, "127.0.0.1", "0", -1, true, true,
       false},
      {"tcp:127.0.0.1:65535", LineKind::kConnect, "127.0.0.1", "65535", -1, false, false, false},
      {"listen:0.0.0.0:telnet", LineKind::kListen, "0.0.0.0", "telnet", -1, false, false, false},
      {"stdio,utf8", LineKind::kStdio, "", "", -1, false, false, true},
      {"/dev/ttyS1,utf8,paced", LineKind::kDevice, "/dev/ttyS1", "", -1, false, true, true},
      {"listen:127.0.0.1:2323,telnet,utf8", LineKind::kListen, "127.0.0.1", "2323", -1, true, false,
       true},
  };
  for (const Case& c : cases) {
    // A new setting for each case, so that the fields a value does not mention show their defaults
    // and nothing carries over from the row before.
    LineSetting s;
    std::string error;
    ASSERT_TRUE(ParseLineSetting(c.value, s, error)) << c.value << ": " << error;
    EXPECT_EQ(s.kind, c.kind) << c.value;
    // Only a device fills the path; stdio and fd:N rows expect an empty host.
    EXPECT_EQ(s.kind == LineKind::kDevice ? s.path : s.host, c.path_or_host) << c.value;
    EXPECT_EQ(s.port, c.port) << c.value;
    EXPECT_EQ(s.descriptor, c.descriptor) << c.value;
    EXPECT_EQ(s.telnet, c.telnet) << c.value;
    EXPECT_EQ(s.paced, c.paced) << c.value;
    EXPECT_EQ(s.utf8, c.utf8) << c.value;
  }
}

TEST(LineSetting, SaysWhatIsWrong) {
  struct Case {
    const char* value;
    const char* error;
  };
  // Kinds and options are case-sensitive, so "STDIO" and "UTF8" are refused. Numbers too large for
  // an integer type must fail cleanly as well: the port of twenty nines does not fit in 64 bits,
  // yet is reported as out of range with its digits as typed. A trailing comma counts as an option
  // with an empty name.
  const Case cases[] = {
      {"", "not a device path, stdio, fd:N, tcp:HOST:PORT or listen:HOST:PORT"},
      {"COM1", "not a device path, stdio, fd:N, tcp:HOST:PORT or listen:HOST:PORT"},
      {"STDIO", "not a device path, stdio, fd:N, tcp:HOST:PORT or listen:HOST:PORT"},
      {"fd:", "fd: needs a descriptor number (fd:N)"},
      {"fd:x3", "fd: needs a descriptor number (fd:N)"},
      {"fd:3x", "fd: needs a descriptor number (fd:N)"},
      {"fd:99999999999", "fd: needs a descriptor number (fd:N)"},
      {"tcp:localhost", "expected HOST:PORT"},
      {"tcp::23", "the host is missing (HOST:PORT)"},
      {"listen:127.0.0.1:", "the port is missing (HOST:PORT)"},
      {"tcp:[::1]23", "expected [HOST]:PORT"},
      {"listen:127.0.0.1:99999", "the port 99999 is out of range (0-65535)"},
      {"tcp:[::1]:65536,telnet", "the port 65536 is out of range (0-65535)"},
      {"tcp:h:99999999999999999999", "the port 99999999999999999999 is out of range (0-65535)"},
      {"stdio,telnet", "telnet needs a socket line (fd:N, tcp:HOST:PORT or listen:HOST:PORT)"},
      {"/dev/ttyS0,telnet", "telnet needs a socket line (fd:N, tcp:HOST:PORT or listen:HOST:PORT)"},
      {"fd:3,fast", "unknown option \"fast\" (telnet, paced or utf8)"},
      {"fd:3,UTF8", "unknown option \"UTF8\" (telnet, paced or utf8)"},
      {"fd:3,", "unknown option \"\" (telnet, paced or utf8)"},
  };
  for (const Case& c : cases) {
    LineSetting s;
    std::string error;
    EXPECT_FALSE(ParseLineSetting(c.value, s, error)) << c.value;
    EXPECT_EQ(error, c.error) << c.value;
  }
  EXPECT_EQ(SettingText(2, "fd:3,fast"), "TQ_COM2=fd:3,fast");
}

}  // namespace
}  // namespace host
