/*
 * Checks how the text of a line setting becomes a LineSetting, and the exact message when it
 * cannot. ParseLineSetting takes a form such as tcp:HOST:PORT followed by options after commas,
 * fills the setting and returns true, or returns false with the reason in the error text. The
 * tables below cover accepted and refused values, and a third test walks kLineKinds itself, so the
 * parser, the lists used in messages and the socket flag have to agree with that table.
 */
#include "platform/host/base/line_setting.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace host {
namespace {

// Options may stand in either order: "telnet,paced" and "paced,telnet" give the same two flags.
TEST(LineSetting, ReadsEveryKindWithItsOptions) {
  struct Case {
    const char* value;
    LineKind kind;
    const char* path_or_host;
    const char* port;
    // -1 in every row but the fd: ones, so a descriptor of 0 is told apart from none.
    int descriptor;
    bool telnet;
    bool paced;
    bool utf8;
    // Last and defaulted, so that just the rows with utf8in have to give it.
    bool utf8_input = false;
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
      {"stdio,utf8in", LineKind::kStdio, "", "", -1, false, false, false, true},
      {"fd:5,utf8in,telnet", LineKind::kDescriptor, "", "", 5, true, false, false, true},
      {"unix:/bbs/e/1/scratch/wwivexec.sock", LineKind::kUnix, "/bbs/e/1/scratch/wwivexec.sock", "",
       -1, false, false, false},
      {"unix:relative.sock,telnet,paced", LineKind::kUnix, "relative.sock", "", -1, true, true,
       false},
      // Everything after "unix:" is the path, up to the first comma.
      {"unix:/a:b/x y.sock", LineKind::kUnix, "/a:b/x y.sock", "", -1, false, false, false},
  };
  for (const Case& c : cases) {
    LineSetting s;
    std::string error;
    // Fatal, because the fields of a setting that was not read are not worth comparing; the
    // message shows the value and the parser's reason.
    ASSERT_TRUE(ParseLineSetting(c.value, s, error)) << c.value << ": " << error;
    EXPECT_EQ(s.kind, c.kind) << c.value;
    // Device and unix: lines keep their address in path, tcp: and listen: lines in host. For stdio
    // and fd: the comparison falls to host, which must be empty.
    const bool path = s.kind == LineKind::kDevice || s.kind == LineKind::kUnix;
    EXPECT_EQ(path ? s.path : s.host, c.path_or_host) << c.value;
    EXPECT_EQ(s.port, c.port) << c.value;
    EXPECT_EQ(s.descriptor, c.descriptor) << c.value;
    EXPECT_EQ(s.telnet, c.telnet) << c.value;
    EXPECT_EQ(s.paced, c.paced) << c.value;
    EXPECT_EQ(s.utf8, c.utf8) << c.value;
    EXPECT_EQ(s.utf8_input, c.utf8_input) << c.value;
  }
}

// The messages that name the kinds of line list them from the one table.
TEST(LineSetting, ListsTheKindsOfLine) {
  EXPECT_EQ(LineKindList("a device path"),
            "a device path, stdio, fd:N, tcp:HOST:PORT, listen:HOST:PORT or unix:PATH");
  EXPECT_EQ(LineKindList("a device"),
            "a device, stdio, fd:N, tcp:HOST:PORT, listen:HOST:PORT or unix:PATH");
  EXPECT_EQ(SocketLineKindList(), "fd:N, tcp:HOST:PORT, listen:HOST:PORT or unix:PATH");
}

// Each kind the table lists is read as that kind from its form, and takes ",telnet" just when
// the table calls it a socket.
TEST(LineSetting, EveryListedKindIsReadAsItself) {
  for (const LineKindName& name : kLineKinds) {
    std::string value = name.kind == LineKind::kDevice ? "/dev/ttyS0" : std::string(name.form);
    for (const auto& [placeholder, example] :
         {std::pair{"HOST", "127.0.0.1"}, {"PORT", "23"}, {"PATH", "/x.sock"}, {":N", ":3"}}) {
      if (const auto at = value.find(placeholder); at != std::string::npos)
        value.replace(at, std::string_view(placeholder).size(), example);
    }
    LineSetting s;
    std::string error;
    EXPECT_TRUE(ParseLineSetting(value, s, error)) << value << ": " << error;
    EXPECT_EQ(s.kind, name.kind) << value;
    EXPECT_EQ(IsSocketLine(name.kind), name.socket) << value;
    // Comes after the check of the kind, as this call is given the same s. The result itself is
    // compared: "unix:/x.sock,telnet" must be read and "stdio,telnet" refused.
    EXPECT_EQ(ParseLineSetting(value + ",telnet", s, error), name.socket) << value;
  }
}

TEST(LineSetting, SaysWhatIsWrong) {
  struct Case {
    std::string value;
    std::string error;
  };
  // Built from the same lists as the messages, so a new kind of line needs no change here; the
  // wording of the lists is pinned in ListsTheKindsOfLine.
  const std::string kinds = "not " + LineKindList("a device path");
  const std::string telnet = "telnet needs a socket line (" + SocketLineKindList() + ")";
  const std::string options = " (telnet, paced, utf8 or utf8in)";
  // Kinds and options are matched in their exact letter case. The limits are tried one step
  // beyond: port 65536 is refused where 65535 was read above, and "/" with 107 letters makes a
  // path of 108 bytes, one too many. Numbers too large for an integer type must give the same
  // messages as other bad ones, not wrap into the range.
  const Case cases[] = {
      {"", kinds},
      {"COM1", kinds},
      {"STDIO", kinds},
      {"UNIX:/x.sock", kinds},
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
      {"stdio,telnet", telnet},
      {"/dev/ttyS0,telnet", telnet},
      {"fd:3,fast", "unknown option \"fast\"" + options},
      {"fd:3,UTF8", "unknown option \"UTF8\"" + options},
      {"fd:3,", "unknown option \"\"" + options},
      {"fd:3,raw", "unknown option \"raw\"" + options},  // TQ_DOOR32's alone
      {"stdio,utf8,utf8in",
       "utf8 and utf8in exclude each other (utf8in: the board converts the output itself)"},
      {"unix:", "unix: needs the socket's path (unix:PATH)"},
      {"unix:,telnet", "unix: needs the socket's path (unix:PATH)"},
      {"unix:/" + std::string(107, 's'),
       "the path is longer than the 107 bytes a Unix socket's name may have"},
  };
  for (const Case& c : cases) {
    LineSetting s;
    std::string error;
    EXPECT_FALSE(ParseLineSetting(c.value, s, error)) << c.value;
    EXPECT_EQ(error, c.error) << c.value;
  }
  // SettingText puts the port's number into the variable's name, so a message can quote the
  // setting as it was given.
  EXPECT_EQ(SettingText(2, "fd:3,fast"), "TQ_COM2=fd:3,fast");
}

}  // namespace
}  // namespace host
