/*
 * Checks where plain messages go and in what form, depending on the state of the console. On a
 * terminal that was given back they come out as coloured ANSI lines, while the console holds the
 * screen they wait until it closes, and without a console they go to standard error as uncoloured
 * text. In each form, code page 437 bytes are turned into UTF-8. The headless tests also cover the
 * settings that leave the program without a console.
 */
#include <string>

#include "platform/host/console/console.h"
#include "platform/machine/bios.h"
#include "platform/machine/machine.h"
#include "platform/machine/text_colours.h"
#include "tests/fixtures/pty_console.h"

namespace {

using host_testing::PtyConsoleTest;

class PlainMessageTest : public PtyConsoleTest {};

TEST_F(PlainMessageTest, OnARestoredTerminalInAnsiColour) {
  OpenOnPty();
  host::CloseConsole();
  // Discards what opening and closing sent, so the comparison below can be exact.
  Drain();
  host::PlainMessage("Configuration file ( X.CFG ) not found!", machine::kLightRed);
  host::PlainMessage("caf\x82 \xc4\xc4", machine::kYellow);
  host::PlainMessage("grey", machine::kLightGrey);
  // The pieces share one line: each sets its own colour, and the reset and line end come once,
  // after the last.
  const host::MessagePiece pieces[] = {{"Quips ", machine::kLightMagenta},
                                       {"1.00", machine::kMagenta}};
  host::PlainLine(pieces);
  EXPECT_EQ(Drain(),
            "\x1b[1;31mConfiguration file ( X.CFG ) not found!\x1b[0m\r\n"
            "\x1b[1;33mcaf\xc3\xa9 \xe2\x94\x80\xe2\x94\x80\x1b[0m\r\n"
            "\x1b[0;37mgrey\x1b[0m\r\n"
            "\x1b[1;35mQuips \x1b[0;35m1.00\x1b[0m\r\n");
}

TEST_F(PlainMessageTest, WhileTheScreenIsTakenItWaitsForTheRestore) {
  OpenOnPty();
  host::PlainMessage("Local mode needs the console", machine::kLightRed);
  // Text sent now would land on the full-screen display and vanish with it when the normal screen
  // returns.
  EXPECT_EQ(Drain().find("Local mode"), std::string::npos);
  host::CloseConsole();
  const std::string bytes = Drain();
  const auto restored = bytes.find("\x1b[?1049l");
  const auto message = bytes.find("\x1b[1;31mLocal mode needs the console\x1b[0m\r\n");
  ASSERT_NE(restored, std::string::npos);
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(restored, message);
}

TEST(HeadlessConsole, NoKeysAndMessagesOnStandardError) {
  machine::PowerOn();
  host::HostSettings settings;
  settings.console = "none";
  host::OpenConsole(settings);
  EXPECT_TRUE(host::ConsoleHeadless());
  host::RefreshConsole();
  // Refreshing and polling must be harmless without a console, so callers need not ask first.
  host::PollConsoleKeys();
  EXPECT_FALSE(machine::KeyWaiting());

  testing::internal::CaptureStderr();
  host::PlainMessage("Configuration file ( X ) not found!", machine::kLightRed);
  host::PlainMessage("caf\x82", machine::kYellow);
  // Lines end in a bare newline here, not the carriage return and newline used on the terminal.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Configuration file ( X ) not found!\ncaf\xc3\xa9\n");
  host::CloseConsole();
}

TEST(HeadlessConsole, AConsoleThatCannotOpenStaysHeadlessAndSaysSo) {
  machine::PowerOn();
  host::HostSettings settings;
  settings.console = "/nonexistent/console";
  testing::internal::CaptureStderr();
  host::OpenConsole(settings);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(host::ConsoleHeadless());
  EXPECT_NE(said.find("/nonexistent/console"), std::string::npos);
  // The complaint names the path but holds no escape sequences, as standard error may not be a
  // terminal.
  EXPECT_EQ(said.find('\x1b'), std::string::npos);
}

TEST(HeadlessConsole, StdinAsTheCallersLineIsNeverTheConsole) {
  machine::PowerOn();
  host::HostSettings settings;
  settings.console = "tty";
  // The caller's line already uses standard input and output, so taking them as the console too
  // would mix the sysop's keys and screen with the caller's data.
  settings.com_lines[0] = "stdio,telnet";
  testing::internal::CaptureStderr();
  host::OpenConsole(settings);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(host::ConsoleHeadless());
}

}  // namespace
