// The caller's line on COM1: a recording line behind the UART of the hand-stepped machine,
// driven through the serial driver.
#include "kit/terminal/connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "kit/state/door_settings.h"
#include "kit/state/exit_state.h"
#include "kit/state/host_services.h"
#include "kit/supervision/door_exit.h"
#include "kit/supervision/line_input.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/output.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/text_colours.h"
#include "platform/machine/uart.h"
#include "tests/fixtures/com1_caller_test.h"
#include "tests/kit/terminal/driver_calls.h"

namespace {

using kit::Caller;
using kit::Exit;

class RemoteConnectionTest : public supervision_test::Com1CallerTest {
 protected:
  std::string Received() {
    machine::StepTicks(4);
    return line_.TakeSent();
  }
  // The divisor latch and the line control value the port was programmed with.
  static void Programmed(std::uint16_t base, int& divisor, int& lcr) {
    const auto lcr_port = static_cast<std::uint16_t>(base + uart::kLcr);
    lcr = machine::In(lcr_port);
    machine::Out(lcr_port, static_cast<std::uint8_t>(lcr | uart::kLcrDlab));
    divisor = machine::In(base + uart::kDll) | machine::In(base + uart::kDlm) << 8;
    machine::Out(lcr_port, static_cast<std::uint8_t>(lcr));
  }
};

TEST_F(RemoteConnectionTest, OpensAtTheCallersRateAndFraming) {
  const struct {
    int speed, data_bits, locked, divisor, lcr;
  } cases[] = {
      {2400, 8, 0, 48, uart::kLcr8DataBits},
      {2400, 7, 0, 48, uart::kLcr7DataBits | uart::kLcrParityEnable | uart::kLcrEvenParity},
      {2400, 8, 57600, 2, uart::kLcr8DataBits},
      {19200, 8, 0, 6, uart::kLcr8DataBits}};
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    Caller.PortSpeed = c.speed;
    Caller.DataBits = c.data_bits;
    kit::Settings.LockedRate = c.locked;
    kit::OpenCommPort("", "");
    int divisor = 0, lcr = 0;
    Programmed(0x3F8, divisor, lcr);
    EXPECT_EQ(divisor, c.divisor) << c.speed << " locked " << c.locked;
    EXPECT_EQ(lcr, c.lcr) << c.data_bits;
    if (c.locked) {
      EXPECT_EQ(Caller.PortSpeed, c.locked);
    }
    machine::DetachLines();
  }
}

TEST_F(RemoteConnectionTest, IrqAndAddressMoveThePort) {
  ASSERT_TRUE(machine::AttachLine(0x2F8, 5, &line_));
  Open("IRQ=5", "ADDR=&H2F8");
  kit::SendToCaller("moved");
  EXPECT_EQ(Received(), "moved");
}

TEST_F(RemoteConnectionTest, EitherKeywordAloneChangesNothing) {
  ASSERT_TRUE(machine::AttachLine(0x2F8, 5, &line_));
  // COM1 stays at 3F8h, where there is no UART: the open fails.
  EXPECT_EQ(ExitCodeOf([] { kit::OpenCommPort("IRQ=5", ""); }), 0);
  EXPECT_TRUE(std::regex_search(Text(1) + Text(2), std::regex("Error -\\d+ opening comm port")));
}

TEST_F(RemoteConnectionTest, PortWithoutALineNamesTheSettingToGive) {
  // No UART at all behind COM1: no TQ_COM1 names a line for it.
  EXPECT_EQ(ExitCodeOf([] { kit::OpenCommPort("", ""); }), 0);
  const int row = RowShowing(" opening comm port");
  ASSERT_GT(row, 0);
  EXPECT_EQ(Shown(row), "Error -9 opening comm port");
  // Longer than a row: it runs on into the next one.
  EXPECT_EQ(Text(row + 1) + Shown(row + 2),
            "No line is attached to COM1; set TQ_COM1 (a device, stdio, fd:N, tcp:HOST:PORT, "
            "listen:HOST:PORT or unix:PATH).");
  EXPECT_EQ(Attr(row, 1), machine::kLightRed);
  EXPECT_EQ(Attr(row + 1, 1), machine::kLightRed);
}

TEST_F(RemoteConnectionTest, RateTheDriverDoesNotKnowIsErrorMinusTwoOnASerialDevice) {
  for (const int speed : {28800, 11520}) {
    SetUp();
    kit::Host.LineIsSerialDevice = [](int com) { return com == 1; };
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    Caller.PortSpeed = speed;
    EXPECT_EQ(ExitCodeOf([] { kit::OpenCommPort("", ""); }), 0);
    const int row = RowShowing(" opening comm port");
    ASSERT_GT(row, 0) << speed;
    EXPECT_EQ(Shown(row), "Error -2 opening comm port") << speed;
    EXPECT_EQ(Shown(row + 1), "") << "no second line: the port is there, the rate is not";
    machine::DetachLines();
  }
}

TEST_F(RemoteConnectionTest, RateTheDriverDoesNotKnowRunsAt38400OnASocketOrStdio) {
  const struct { int speed, locked; } cases[] = {{28800, 0}, {0, 0}, {2400, 12345}};
  for (const auto& c : cases) {
    SetUp();
    kit::Host.LineIsSerialDevice = [](int) { return false; };
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    Caller.PortSpeed = c.speed;
    kit::Settings.LockedRate = c.locked;
    Open();
    int divisor = 0, lcr = 0;
    Programmed(0x3F8, divisor, lcr);
    EXPECT_EQ(divisor, 3) << c.speed;
    EXPECT_EQ(lcr, uart::kLcr8DataBits);
    EXPECT_EQ(Caller.PortSpeed, 38400);
    const std::string rate = std::to_string(c.locked ? c.locked : c.speed);
    EXPECT_EQ(Shown(1),
              "Unknown rate " + rate + " on a line that is no serial port: opened at 38400.");
    EXPECT_EQ(Attr(1, 1), machine::kYellow);
    kit::SendToCaller("on");
    EXPECT_EQ(Received(), "on");
    machine::DetachLines();
  }
}

TEST_F(RemoteConnectionTest, KeysAndTextBothWays) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  line_.Feed("ab");
  machine::StepTicks(2);
  int count = 0;
  kit::RemoteKeysWaiting(count);
  EXPECT_EQ(count, 2);
  std::string key = "old";
  kit::ReadRemoteKey(key);
  EXPECT_EQ(key, "a");
  Exit.CarrierLost = 1;
  kit::SendToCaller("hello");
  EXPECT_EQ(Exit.CarrierLost, 0);
  EXPECT_EQ(Received(), "hello");
}

// Every key read asks the driver once for the carrier and once for the keys waiting, whether a
// key waits or not, and so does the read of a key the caller sent before the carrier dropped.
TEST_F(RemoteConnectionTest, AKeyReadTestsTheCarrierOnce) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  const auto read_remote_key = [] {
    std::string key;
    kit::ReadRemoteKey(key);
    return key;
  };
  const struct {
    const char* read;
    std::function<std::string()> key_of;
    bool carrier;
    const char* key;
  } reads[] = {
      {"GetKey", kit::GetKey, true, "a"},
      {"RemoteKey", kit::RemoteKey, true, "b"},
      {"ReadRemoteKey", read_remote_key, true, "c"},
      {"GetKey, none waiting", kit::GetKey, true, ""},
      {"RemoteKey, none waiting", kit::RemoteKey, true, ""},
      {"ReadRemoteKey, none waiting", read_remote_key, true, ""},
      {"GetKey, the carrier gone", kit::GetKey, false, "d"},
  };
  line_.Feed("abc");
  machine::StepTicks(2);
  for (const auto& r : reads) {
    if (!r.carrier) {
      line_.Feed("d");
      line_.SetStatus({.dcd = false, .cts = true, .dsr = true, .ri = false});
      machine::StepTicks(2);
    }
    terminal_test::ResetDriverCalls();
    EXPECT_EQ(r.key_of(), r.key) << r.read;
    EXPECT_EQ(kit::Exit.LastKeyAfterDrop, !r.carrier) << r.read;
    const terminal_test::DriverCalls calls = terminal_test::CountedDriverCalls();
    EXPECT_EQ(calls.modem_bits, 1) << r.read;
    EXPECT_EQ(calls.rx_count, 1) << r.read;
  }
  // No key left and the carrier gone: that one look ends the door, whose exit then runs in
  // local mode.
  terminal_test::ResetDriverCalls();
  EXPECT_EQ(ExitCodeOf([] { kit::GetKey(); }), 0);
  EXPECT_GT(RowShowing("Carrier Dropped..."), 0);
  EXPECT_EQ(terminal_test::CountedDriverCalls().modem_bits, 1);
  EXPECT_EQ(terminal_test::CountedDriverCalls().rx_count, 1);
}

TEST_F(RemoteConnectionTest, CallerTypesTheAnswer) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  line_.Feed("hi\r");
  ReadQuip();
  EXPECT_EQ(kit::Input.Answer, "hi");
  const std::string got = Received();
  EXPECT_NE(got.find(">"), std::string::npos);
  EXPECT_TRUE(got.ends_with("hi\r\n")) << got;
}

TEST_F(RemoteConnectionTest, CallersDelErasesLikeBackspace) {
  // The quips door's narrowed keys still hold DEL (127): it must erase, not enter the quip.
  std::string quip_keys;
  for (int code = 32; code <= 255; ++code) quip_keys += static_cast<char>(code);
  const struct {
    const char* typed;
    const char* answer;
    const char* echoed;
  } cases[] = {
      {"hx\x7fi\r", "hi", "hx\b \bi\r\n"},
      {"\x7f\x7fok\r", "ok", "ok\r\n"},  // nothing to erase: nothing shown
      {"ab\x7f\b\x7f\r", "", "ab\b \b\b \b\r\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(machine::AttachComLine(1, &line_));
    Open();
    kit::Input.AllowedKeys = quip_keys;
    Received();
    line_.Feed(c.typed);
    ReadQuip();
    EXPECT_EQ(kit::Input.Answer, c.answer) << c.typed;
    const std::string got = Received();
    // What follows the input colour's sequence is the echo.
    EXPECT_EQ(got.substr(got.rfind("40m") + 3), c.echoed) << c.typed;
    TearDown();
  }
}

TEST_F(RemoteConnectionTest, LocalKeyWinsAndTheCallersWaits) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  line_.Feed("r");
  machine::StepTicks(2);
  Type('l');
  Type('\r', 0x1C);
  int max_length = -1;
  kit::InputLine("", 0, max_length, machine::kYellow);
  EXPECT_EQ(kit::Input.Answer, "l");
  int count = 0;
  kit::RemoteKeysWaiting(count);
  EXPECT_EQ(count, 1);
}

TEST_F(RemoteConnectionTest, CarrierLossEndsTheDoorInLocalMode) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  line_.SetStatus({.dcd = false, .cts = true, .dsr = true, .ri = false});
  machine::StepTicks(3);
  std::string key;
  EXPECT_EQ(ExitCodeOf([&] { kit::ReadRemoteKey(key); }), 0);
  EXPECT_EQ(Exit.CarrierLost, 1);
  EXPECT_EQ(Caller.PortSpeed, 1);
  const int row = RowShowing("Carrier Dropped...");
  ASSERT_GT(row, 0);
  EXPECT_EQ(Attr(row, 1), machine::kLightRed);
  EXPECT_EQ(Shown(row + 1), "Bye");  // the farewell still runs
}

// Keys that came in before the carrier went are taken and answered first; the carrier loss
// ends the door at the next output of the door's own, or when it wants another key.
TEST_F(RemoteConnectionTest, TheCallersLastWordsAreTakenBeforeTheCarrierLoss) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  line_.Feed("bye\r");
  line_.SetStatus({.dcd = false, .cts = true, .dsr = true, .ri = false});
  machine::StepTicks(3);
  ReadQuip();
  EXPECT_EQ(kit::Input.Answer, "bye");
  EXPECT_EQ(RowShowing("Carrier Dropped..."), 0);
  EXPECT_EQ(ExitCodeOf([] { kit::PrintText("@X0FStored.", 1); }), 0);
  EXPECT_EQ(Exit.CarrierLost, 1);
  EXPECT_GT(RowShowing("Carrier Dropped..."), 0);
}

TEST_F(RemoteConnectionTest, CarrierLossDuringAPause) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  At(2, [this] { line_.SetStatus({.dcd = false, .cts = true, .dsr = true, .ri = false}); });
  EXPECT_EQ(ExitCodeOf([] { kit::PauseSeconds(10); }), 0);
  EXPECT_LT(Elapsed(), 10);
  EXPECT_GT(RowShowing("Carrier Dropped..."), 0);
}

TEST_F(RemoteConnectionTest, CloseDoorReleasesThePort) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  const int mcr_open = machine::In(0x3FC);
  EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0);
  // The farewell reaches the caller before the port is let go.
  EXPECT_EQ(Received(), "\x1b[1;32;40mBye\r\n\x1b[1;35;40m\r\n");
  // The modem control lines are back as they were before the open.
  EXPECT_NE(machine::In(0x3FC), mcr_open);
}

TEST_F(RemoteConnectionTest, ARingHeldFullForAMinuteIsALostLine) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  // Carrier up, CTS low for good: nothing leaves the ring.
  line_.SetStatus({.dcd = true, .cts = false, .dsr = true, .ri = false});
  machine::StepTicks(2);
  kit::SendToCaller(std::string(8192, 'a'));
  EXPECT_EQ(ExitCodeOf([] { kit::SendToCaller("more"); }), 0);
  EXPECT_GE(Elapsed(), 60);
  EXPECT_LE(Elapsed(), 62);
  EXPECT_EQ(Exit.CarrierLost, 1);
  EXPECT_EQ(Caller.PortSpeed, 1);
  EXPECT_GT(RowShowing("Carrier Dropped..."), 0);
  EXPECT_EQ(line_.Sent(), "");
}

// At the exit a ring held by flow control gets ten seconds to move, not the minute that output
// waits, and then the port closes with the farewell still in it.
TEST_F(RemoteConnectionTest, TheExitGivesAHeldFarewellTenSeconds) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  const int mcr_open = machine::In(0x3FC);
  line_.SetStatus({.dcd = true, .cts = false, .dsr = true, .ri = false});
  machine::StepTicks(2);
  EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0);
  EXPECT_GE(Elapsed(), 10);
  EXPECT_LE(Elapsed(), 12);
  EXPECT_EQ(Exit.CarrierLost, 0);
  EXPECT_EQ(line_.Sent(), "");
  EXPECT_NE(machine::In(0x3FC), mcr_open);
}

TEST_F(RemoteConnectionTest, ASlowLineThatKeepsDrainingIsWaitedFor) {
  ASSERT_TRUE(machine::AttachComLine(1, &line_));
  Open();
  line_.AcceptOnly(0);
  // 100 bytes every other second: the ring takes well over a minute to drain, never stalling.
  for (int second = 2; second <= 400; second += 2) At(second, [this] { line_.AcceptOnly(100); });
  std::string first(8192, 'a'), second(8192, 'b');
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>('a' + i % 26);
  kit::SendToCaller(first);
  kit::SendToCaller(second);
  EXPECT_GT(Elapsed(), 70);  // longer than the stall limit, yet never a stall
  EXPECT_EQ(Exit.CarrierLost, 0);
  line_.AcceptAll();
  EXPECT_EQ(Received(), first + second);
}

// A line that a board left with DTR and RTS up, as a modem line is during a call.
class BoardsModemLine : public testing_support::ScriptLine {
 public:
  machine::ModemControl ControlAsFound() override { return {.dtr = true, .rts = true}; }
};

TEST_F(RemoteConnectionTest, ClosingTheDoorLeavesTheBoardsCallUp) {
  BoardsModemLine modem;
  ASSERT_TRUE(machine::AttachComLine(1, &modem));
  Open();
  EXPECT_EQ(ExitCodeOf([] { kit::CloseDoor(); }), 0);
  machine::StepTicks(2);
  EXPECT_EQ(machine::In(0x3FC) & 0x03, 0x03);
  for (const machine::ModemControl& control : modem.controls()) {
    EXPECT_TRUE(control.dtr) << "DTR dropped: the modem would hang up the board's call";
  }
}

}  // namespace
