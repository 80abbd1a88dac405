#pragma once

#include <string>

namespace kit {

void ReadDoorSys(const std::string& irq_override, const std::string& address_override);
void ReadCallInfo(const std::string& irq_override, const std::string& address_override);
void ReadDorInfo(const std::string& irq_override, const std::string& address_override);
void RewriteDoorSys();
void RewriteCallInfo();
void RewriteDorInfo();

}  // namespace kit
