#pragma once

#include <string>

namespace serial {

// Rate codes: the rate itself up to 19200; 38400, 57600 and 115200 as -384, -576, -1152.
// Every operation takes the port number (1-16) first and reports 0 or a negative code last.
void ComOpen(int port, int rate_code, int parity, int stop_bits, int data_bits, int& status);
void ComSetPortConfig(int port, int base_address, int irq, int& status);
void ComCtsFlowOn(int port, int& status);
void ComCtsFlowOff(int port, int& status);
void ComClose(int port, int& status);
void ComRxCount(int port, int& count, int& status);
void ComReadString(int port, int maximum, std::string& text, int& status);
void ComWriteString(int port, const std::string& text, int& status);
void ComTxStatus(int port, int& sent, int& pending, int& status);
void ComModemBits(int port, int bits[8], int& status);  // bits[0] is bit 7, carrier detect
void ComSuspend(int port, int& status);
void ComResume(int port, int& status);
void ComDtrOn(int port, int& status);
void ComDtrOff(int port, int& status);
void ComRtsOn(int port, int& status);
void ComRtsOff(int port, int& status);
void ComUsePs2Ports();

}  // namespace serial
