#pragma once

#include <cstdint>

// The 8250's registers as offsets from its base address, and their bits, grouped by register
// and by direction. The model and the driver both read from this one table.
namespace uart {

// Offsets. DLAB (LCR bit 7) turns offsets 0 and 1 into the divisor latch.
inline constexpr std::uint16_t kRbr = 0;  // read: receive buffer
inline constexpr std::uint16_t kThr = 0;  // write: transmit holding
inline constexpr std::uint16_t kDll = 0;  // DLAB: divisor low byte
inline constexpr std::uint16_t kIer = 1;  // interrupt enable
inline constexpr std::uint16_t kDlm = 1;  // DLAB: divisor high byte
inline constexpr std::uint16_t kIir = 2;  // read: interrupt identification
inline constexpr std::uint16_t kFcr = 2;  // write: FIFO control (16550 only)
inline constexpr std::uint16_t kLcr = 3;  // line control
inline constexpr std::uint16_t kMcr = 4;  // modem control
inline constexpr std::uint16_t kLsr = 5;  // line status
inline constexpr std::uint16_t kMsr = 6;  // modem status
inline constexpr std::uint16_t kScr = 7;  // scratch
inline constexpr std::uint16_t kRegisterCount = 8;

// IER
inline constexpr std::uint8_t kIerRxData = 0x01;
inline constexpr std::uint8_t kIerTxEmpty = 0x02;
inline constexpr std::uint8_t kIerLineStatus = 0x04;
inline constexpr std::uint8_t kIerModemStatus = 0x08;
inline constexpr std::uint8_t kIerMask = 0x0F;

// IIR: bit 0 clear while an interrupt is pending; bits 1-2 name the highest one.
inline constexpr std::uint8_t kIirNoInterrupt = 0x01;
inline constexpr std::uint8_t kIirLineStatus = 0x06;
inline constexpr std::uint8_t kIirRxData = 0x04;
inline constexpr std::uint8_t kIirTxEmpty = 0x02;
inline constexpr std::uint8_t kIirModemStatus = 0x00;
inline constexpr std::uint8_t kIirIdMask = 0x07;
inline constexpr std::uint8_t kIirFifoBits = 0xC0;  // both set on a 16550A with its FIFO on

// FCR
inline constexpr std::uint8_t kFcrEnable = 0x01;
inline constexpr std::uint8_t kFcrTrigger14 = 0xC0;

// LCR
inline constexpr std::uint8_t kLcrWordLengthMask = 0x03;  // data bits - 5
inline constexpr std::uint8_t kLcr5DataBits = 0x00;
inline constexpr std::uint8_t kLcr6DataBits = 0x01;
inline constexpr std::uint8_t kLcr7DataBits = 0x02;
inline constexpr std::uint8_t kLcr8DataBits = 0x03;
inline constexpr std::uint8_t kLcrTwoStopBits = 0x04;
inline constexpr std::uint8_t kLcrParityEnable = 0x08;
inline constexpr std::uint8_t kLcrEvenParity = 0x10;
inline constexpr std::uint8_t kLcrStickParity = 0x20;
inline constexpr std::uint8_t kLcrParityMask = 0x38;
inline constexpr std::uint8_t kLcrBreak = 0x40;
inline constexpr std::uint8_t kLcrDlab = 0x80;

// MCR
inline constexpr std::uint8_t kMcrDtr = 0x01;
inline constexpr std::uint8_t kMcrRts = 0x02;
inline constexpr std::uint8_t kMcrOut1 = 0x04;
inline constexpr std::uint8_t kMcrOut2 = 0x08;  // gates the interrupt output onto the IRQ line
inline constexpr std::uint8_t kMcrLoop = 0x10;
inline constexpr std::uint8_t kMcrMask = 0x1F;

// LSR
inline constexpr std::uint8_t kLsrDataReady = 0x01;
inline constexpr std::uint8_t kLsrOverrun = 0x02;
inline constexpr std::uint8_t kLsrParity = 0x04;
inline constexpr std::uint8_t kLsrFraming = 0x08;
inline constexpr std::uint8_t kLsrBreak = 0x10;
inline constexpr std::uint8_t kLsrThre = 0x20;  // transmit holding register empty
inline constexpr std::uint8_t kLsrTemt = 0x40;  // holding and shift register both empty
inline constexpr std::uint8_t kLsrErrors = kLsrOverrun | kLsrParity | kLsrFraming | kLsrBreak;
inline constexpr std::uint8_t kLsrNoUart = 0x80;  // never set by an 8250: a floating bus reads it

// MSR: deltas in the low nibble, line states in the high one.
inline constexpr std::uint8_t kMsrDeltaCts = 0x01;
inline constexpr std::uint8_t kMsrDeltaDsr = 0x02;
inline constexpr std::uint8_t kMsrTrailingRi = 0x04;
inline constexpr std::uint8_t kMsrDeltaDcd = 0x08;
inline constexpr std::uint8_t kMsrDeltas = 0x0F;
inline constexpr std::uint8_t kMsrCts = 0x10;
inline constexpr std::uint8_t kMsrDsr = 0x20;
inline constexpr std::uint8_t kMsrRi = 0x40;
inline constexpr std::uint8_t kMsrDcd = 0x80;

// The divisor for a rate: the 8250's clock is 1.8432 MHz, divided by 16.
inline constexpr unsigned kBaseRate = 115200;

}  // namespace uart
