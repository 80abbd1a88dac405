// Coded text as any door text or caller data may carry it: any bytes at all, shown locally and
// sent to a caller with graphics. Prompts inside it are answered by a key typed while waiting.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kit/basics/time_accounting.h"
#include "kit/startup/door_startup.h"
#include "kit/startup/install_kit.h"
#include "kit/state/caller_record.h"
#include "kit/state/exit_state.h"
#include "kit/state/input_settings.h"
#include "kit/state/output_state.h"
#include "kit/terminal/connection.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/machine/bios.h"
#include "platform/machine/line.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart.h"
#include "support/video/window_driver.h"

namespace {

// A caller who takes everything and never hangs up.
class OpenLine : public machine::Line {
 public:
  std::size_t Receive(std::span<std::uint8_t>) override { return 0; }
  std::size_t Send(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
  machine::ModemStatus Status() override { return {.dcd = true, .cts = true, .dsr = true}; }
};

// Whenever the door waits, the machine moves the bytes and the sysop presses Y.
void AnswerWhileIdle(double) {
  machine::Step();
  if (!machine::KeyWaiting()) machine::PushKey(0x1579);
}

struct Pc {
  Pc() {
    machine::PowerOn();
    dos::InstallDos();
    dos::SetClock(&clock);
    dos::SetIdleWait(AnswerWhileIdle);
    video::SetBellMode(0xFF);
    kit::DefineWindows();
    machine::AttachComLine(1, &line);
    kit::InstallKit();
    kit::Caller.PortSpeed = 2400;
    kit::Caller.ComPort = 1;
    kit::Caller.DataBits = 8;
    kit::Caller.UserName = "FUZZ@USER@";
    kit::Caller.City = "Nowhere";
    // The input defaults start-up sets.
    kit::Input.InputColour = 11;
    kit::Input.KeyboardTimeout = 300;
    for (int code = 1; code <= 255; ++code) kit::Input.AllowedKeys += static_cast<char>(code);
    kit::Caller.TimeAllowed = 600;
    kit::StartCallerTime();
    kit::OpenCommPort("", "");
    machine::StepTicks(2);  // the first modem status sample comes with the tick service
  }
  dos::FakeClock clock{dos::ClockReading{2026, 6, 15, 10, 0, 0, 0, 1}};
  OpenLine line;
};

void Write(std::string_view text, std::int32_t port_speed, int graphics) {
  kit::Caller.PortSpeed = port_speed;
  kit::Caller.GraphicsMode = graphics;
  kit::Output = {};
  try {
    kit::WriteCodedText(text);
  } catch (const dos::ProgramEnded&) {
    __builtin_trap();  // nothing in a text may end the door while the carrier is there
  }
  machine::Step();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Pc pc;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Write(text, 1, 1);
  Write(text, 2400, 1);
  if (kit::Exit.CarrierLost != 0) __builtin_trap();
  return 0;
}
