#include "quips/quips_door.h"

#include "kit/startup/door_startup.h"
#include "kit/supervision/connection.h"

namespace quips {

[[noreturn]] void RunQuipsDoor() {
  kit::DoorStartUp();
  kit::CloseDoor();
}

}  // namespace quips
