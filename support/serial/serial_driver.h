#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/cpu.h"

namespace serial {

// What every operation reports last.
inline constexpr int kOk = 0;
inline constexpr int kBadPort = -1;
inline constexpr int kBadRate = -2;
inline constexpr int kBadParity = -3;
inline constexpr int kBadStopBits = -4;
inline constexpr int kBadDataBits = -5;
inline constexpr int kNotOpen = -7;
inline constexpr int kNoRoom = -8;
inline constexpr int kNoUart = -9;  // nothing answers at the port's address
inline constexpr int kNeverSetUp = -13;
inline constexpr int kBadIrq = -14;
inline constexpr int kBadSplit = -19;
inline constexpr int kNoFreeSlot = -26;
inline constexpr int kStillOpen = -27;

// Each ring's size as the driver is loaded, receiving and sending; ComSplitBuffers changes it.
inline constexpr std::uint16_t kRingSize = 8192;

// Rate codes: the rate itself up to 19200; 38400, 57600 and 115200 as -384, -576, -1152.
// Every operation takes the port number (1-16) first and reports 0 or a negative code last.
void ComOpen(int port, int rate_code, int parity, int stop_bits, int data_bits, int& status);
void ComSetPortConfig(int port, int base_address, int irq, int& status);
// Hardware flow control: output waits for CTS, and RTS drops while the receive ring is nearly
// full (receive_flow.h).
void ComCtsFlowOn(int port, int& status);
void ComCtsFlowOff(int port, int& status);
void ComClose(int port, int& status);
void ComRxCount(int port, int& count, int& status);
void ComReadString(int port, int maximum, std::string& text, int& status);
void ComWriteString(int port, std::string_view text, int& status);
void ComTxStatus(int port, int& sent, int& pending, int& status);
void ComModemBits(int port, int bits[8], int& status);  // bits[0] is bit 7, carrier detect
void ComSuspend(int port, int& status);
void ComResume(int port, int& status);
void ComDtrOn(int port, int& status);
void ComDtrOff(int port, int& status);
void ComRtsOn(int port, int& status);
void ComRtsOff(int port, int& status);
void ComUsePs2Ports();

// The rest of the driver's operations.
// Reprograms rate and framing of an open port; vectors and saved registers stay as they are.
void ComReopen(int port, int rate_code, int parity, int stop_bits, int data_bits, int& status);
void ComGetPortConfig(int port, int& base_address, int& irq, int& status);
// Fills text from its start with up to text.size() received bytes; count says how many.
void ComReadInto(int port, std::string& text, int& count, int& status);
// Received bytes into, and bytes to send from, a buffer in the PC's memory.
void ComReadFar(int port, machine::FarPtr buffer, int maximum, int& count, int& status);
void ComWriteFar(int port, machine::FarPtr buffer, int length, int& status);
void ComLineBits(int port, int bits[8], int& status);  // last sampled LSR, bits[0] is bit 7
void ComStatusRegs(int port, int& line_status, int& modem_status, int& status);
// Reads and clears the four error counters.
void ComErrorCounts(int port, int& breaks, int& framing, int& parity, int& overrun, int& status);
void ComTxHoldOn(int port, int& status);
void ComTxHoldOff(int port, int& status);
void ComXonXoffOn(int port, int& status);
void ComXonXoffOff(int port, int& status);
void ComSetXonXoffChars(int port, int xon, int xoff, int& status);
void ComFlushRx(int port, int& status);
void ComFlushTx(int port, int& status);
// The delay between transmitted bytes: in tenths of a second, or in timer ticks as given.
void ComSetPacing(int port, int tenths, int& status);
void ComSetPacingTicks(int port, int ticks, int& status);
void ComGetPacing(int port, int& ticks, int& status);
void ComBufferSizes(int port, int& receive_size, int& transmit_size, int& status);
// Splits the 16384 bytes of ring space: receive_size for receiving, the rest for sending.
void ComSplitBuffers(int port, int receive_size, int& status);
void ComReleasePort(int port, int& status);
void ComIsSuspended(int port, int& suspended, int& status);
void ComGetSettings(int port, int& rate_code, int& parity, int& stop_bits, int& data_bits,
                    int& status);
// 1-based position of ch among the waiting received bytes; 0 if it is not there.
void ComFindChar(int port, int ch, int& position, int& status);
// 1 when the UART is a 16550 with a working FIFO.
void ComProbeFifo(int port, int& has_fifo, int& status);
// Which of the four standard addresses (3F8h, 2F8h, 3E8h, 2E8h) answer, and the IRQ line of
// a serial mouse found on one of them (-1: none).
void ComDetectPorts(int answers[4], int& mouse_irq);

// Forgets everything, as a freshly loaded driver; the hardware is not touched. Every power-on
// after the driver's first use runs it.
void ResetSerialDriver();

}  // namespace serial
