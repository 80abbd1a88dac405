// The door program: the kit's entry builds the world the quips door runs in.
#include "kit/entry/door_entry.h"
#include "quips/door_identity.h"
#include "quips/quips_door.h"

int main(int argc, char** argv) {
  return kit::RunDoor(argc, argv, quips::kQuipsDoor, quips::RunQuipsDoor);
}
