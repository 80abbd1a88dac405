#include "platform/host/base/door_name.h"

namespace host {

namespace {

std::string& Name() {
  static std::string name = "quips";
  return name;
}

}  // namespace

void SetDoorName(std::string_view name) { Name() = name; }

const std::string& DoorName() { return Name(); }

std::string MonitorProgramName() { return DoorName() + "-monitor"; }

}  // namespace host
