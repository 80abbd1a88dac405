#pragma once

#include <cstdint>
#include <optional>

namespace machine {

// The two 8259s: the master at 20h/21h, the slave at A0h/A1h on the master's IRQ 2.
inline constexpr std::uint16_t kPicMasterCommand = 0x20;
inline constexpr std::uint16_t kPicMasterData = 0x21;  // IMR
inline constexpr std::uint16_t kPicSlaveCommand = 0xA0;
inline constexpr std::uint16_t kPicSlaveData = 0xA1;  // IMR

// Command port writes.
inline constexpr std::uint8_t kPicIcw1 = 0x10;  // starts initialisation
inline constexpr std::uint8_t kPicIcw1NeedsIcw4 = 0x01;
inline constexpr std::uint8_t kPicOcw3 = 0x08;         // with bit 4 clear; else an OCW2
inline constexpr std::uint8_t kPicReadIrr = 0x0A;      // OCW3: command port reads IRR
inline constexpr std::uint8_t kPicReadIsr = 0x0B;      // OCW3: command port reads ISR
inline constexpr std::uint8_t kPicEoi = 0x20;          // OCW2: non-specific end of interrupt
inline constexpr std::uint8_t kPicSpecificEoi = 0x60;  // OCW2: plus the line number

inline constexpr int kCascadeIrq = 2;
inline constexpr std::uint8_t kMasterVectorBase = 0x08;  // as the BIOS programs them
inline constexpr std::uint8_t kSlaveVectorBase = 0x70;

// Interrupt sources sharing a line are told apart by a bit each; the line is up while any is.
inline constexpr std::uint32_t kTimerSource = 1u << 0;

// Power-on state as the BIOS leaves it: vector bases 08h and 70h, timer, keyboard and the
// cascade unmasked, everything else masked.
void InstallPics();

// A device drives its interrupt output. A rising line raises the request; a line that falls
// before the request is acknowledged withdraws it.
void SetIrqLevel(int irq, std::uint32_t source, bool up);

// The CPU's acknowledge cycle: the vector of the highest deliverable request, now in service.
std::optional<std::uint8_t> AcknowledgeInterrupt();

}  // namespace machine
