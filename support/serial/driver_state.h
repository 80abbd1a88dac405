#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/machine/cpu.h"
#include "support/serial/serial_driver.h"

// The driver's tables and its two port blocks. The main side (the door's thread) and the
// service side (interrupt entry, tick service) share them: the main side only moves a ring's
// read position of received bytes and the write position of bytes to send, the service side
// the other two, and every count lives in one atomic so each change is one indivisible update.
namespace serial {

inline constexpr int kPortCount = 16;
inline constexpr int kSlotCount = 2;
inline constexpr int kIrqCount = 16;
inline constexpr int kNoSlot = 0;  // slots are numbered 1 and 2

// Both rings, receive first, each kRingSize (serial_driver.h) as the driver is loaded.
inline constexpr std::uint16_t kRingSpace = 2 * kRingSize;
inline constexpr std::uint16_t kMinRingSize = 128;
inline constexpr std::uint16_t kXoffTimeout = 546;  // ticks, about 30 seconds
inline constexpr std::uint8_t kXon = 17;
inline constexpr std::uint8_t kXoff = 19;
inline constexpr int kMaxRead = 1024;

// A ring inside the block's ring space; positions are offsets into it.
struct Ring {
  std::uint16_t start = 0;
  std::uint16_t end = 0;  // start + size - 1
  std::uint16_t read = 0;
  std::uint16_t write = 0;
  std::atomic<std::uint16_t> count{0};
  std::uint16_t size = 0;

  void Place(std::uint16_t at, std::uint16_t length) {
    start = read = write = at;
    size = length;
    end = static_cast<std::uint16_t>(at + length - 1);
    count = 0;
  }
  std::uint16_t Next(std::uint16_t position) const {
    return position == end ? start : static_cast<std::uint16_t>(position + 1);
  }
};

using PortHook = void (*)(int slot);

struct PortBlock {
  std::uint8_t irq = 0;
  std::uint16_t base = 0;
  std::uint16_t ier_port = 0, iir_port = 0, lcr_port = 0, mcr_port = 0, lsr_port = 0, msr_port = 0;
  std::int16_t rate_code = 0;
  std::uint8_t parity = 0, data_bits = 0, stop_bits = 0;
  std::uint8_t saved_dll = 0, saved_dlm = 0, saved_ier = 0, saved_lcr = 0, saved_mcr = 0;
  bool set_up = false;  // register addresses computed and registers saved by an open

  std::atomic<std::uint8_t> open{0};
  std::atomic<std::uint8_t> suspended{0};
  std::atomic<std::uint8_t> cts_flow{0};
  std::atomic<std::uint8_t> tx_hold{0};
  std::atomic<std::uint8_t> xon_xoff{0};
  std::uint8_t xon_char = kXon, xoff_char = kXoff;
  std::atomic<std::uint8_t> stopped{0};
  std::atomic<std::uint8_t> rx_held{0};  // RTS dropped: the receive ring was nearly full
  std::uint16_t xoff_timer = 0, xoff_timeout = kXoffTimeout;

  std::uint16_t pacing_ticks = 0, pacing_value = 0, pacing_countdown = 0;
  std::uint16_t restart_countdown = 0;
  std::uint16_t ticks_since_service = 0;
  std::uint16_t ticks_since_line_error = 0;
  std::uint16_t open_drain_ticks = 0;
  std::atomic<std::uint16_t> bytes_sent{0};
  std::atomic<std::uint8_t> last_lsr{0}, last_msr{0};
  std::atomic<std::uint8_t> break_count{0}, framing_count{0}, parity_count{0}, overrun_count{0};

  Ring rx;
  Ring tx;  // directly after rx
  std::array<std::uint8_t, kRingSpace> space{};

  PortHook tick_hook = nullptr;
  PortHook background_hooks[2] = {nullptr, nullptr};
};

struct PortEntry {
  std::uint16_t base = 0;
  std::uint8_t irq = 0;
};

struct DriverState {
  bool initialised = false;
  std::array<PortEntry, kPortCount> port_table{};
  std::array<int, kPortCount> port_slot{};  // per port: kNoSlot or its slot
  std::array<bool, kSlotCount> slot_in_use{};
  std::array<std::array<std::uint8_t, kSlotCount>, kIrqCount> irq_chain{};  // slot numbers
  std::array<std::uint8_t, kIrqCount> chain_length{};
  std::array<machine::FarPtr, kSlotCount> saved_vector{};
  std::array<bool, kSlotCount> vector_saved{};
  std::array<std::uint8_t, kSlotCount> saved_vector_irq{};

  bool dos_hooked = false;
  machine::FarPtr saved_tick, saved_terminate, saved_dos, saved_idle;
  machine::FarPtr busy_flag;
  bool has_busy_flag = false;

  int child_programs = 0;
  bool cleanup_begun = false;
  std::atomic<int> service_running{0};
  std::atomic<bool> tick_or_idle_active{false};
  std::array<std::atomic<bool>, kSlotCount> slot_servicing{};
};

extern DriverState driver;
extern std::array<PortBlock, kSlotCount> blocks;

// A block's contents as the driver is loaded: empty rings of 8192 each way, default XON/XOFF.
void ResetBlock(PortBlock& block);

}  // namespace serial
