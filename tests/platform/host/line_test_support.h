#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/machine/io_bus.h"
#include "platform/machine/machine_thread.h"
#include "platform/machine/uart_registers.h"

namespace line_test {

inline constexpr std::uint16_t kCom1 = 0x3F8;

// Waits at most `ms` for the descriptor to turn readable (a test never hangs on a lost byte).
inline bool Readable(int fd, int ms = 2000) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

// What the far side got: everything that arrives until nothing more comes for a moment.
inline std::string ReadAvailable(int fd, int first_ms = 2000) {
  std::string got;
  int wait = first_ms;
  char buffer[4096];
  while (Readable(fd, wait)) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    wait = 50;
  }
  return got;
}

inline void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The door's side, register by register: the UART at COM1 with the machine stepped by hand.
inline void UartSend(const std::string& bytes) {
  for (const char c : bytes) machine::Out(kCom1 + uart::kThr, static_cast<std::uint8_t>(c));
  machine::Step();
}

inline std::string UartReceive() {
  machine::Step();
  std::string got;
  while (machine::In(kCom1 + uart::kLsr) & uart::kLsrDataReady) {
    got.push_back(static_cast<char>(machine::In(kCom1 + uart::kRbr)));
    machine::Step();
  }
  return got;
}

inline std::uint8_t UartModemStatus() {
  machine::Step();
  return machine::In(kCom1 + uart::kMsr);
}

// Programs the divisor latch and line control as a driver does.
inline void UartProgram(std::uint16_t divisor, std::uint8_t lcr) {
  machine::Out(kCom1 + uart::kLcr, uart::kLcrDlab);
  machine::Out(kCom1 + uart::kDll, static_cast<std::uint8_t>(divisor & 0xFF));
  machine::Out(kCom1 + uart::kDlm, static_cast<std::uint8_t>(divisor >> 8));
  machine::Out(kCom1 + uart::kLcr, lcr);
  machine::Step();
}

}  // namespace line_test
