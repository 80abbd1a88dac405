// The sysop's monitor, quips-monitor: lists the running doors, or attaches to one node's screen
// and keyboard.
#include "kit/entry/door_entry.h"
#include "quips/door_identity.h"

int main(int argc, char** argv) { return kit::RunMonitor(argc, argv, quips::kQuipsDoor); }
