/*
 * Declares readers and write-backs for PCB14 and PCB12; CloseDoor picks the write-back by
 * Caller.DropFileType.
 */
#pragma once

#include <string>

namespace kit {

void ReadPcb14(const std::string& irq_override, const std::string& address_override);
void ReadPcb12(const std::string& irq_override, const std::string& address_override);
void WriteBackPcb14();
void WriteBackPcb12();

}  // namespace kit
