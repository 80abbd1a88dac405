#pragma once

#include "kit/entry/door_entry.h"

// The door as the kit's entry knows it: its programs are hello and hello-monitor, and its port
// trace is hello-ports.trace.
inline constexpr kit::DoorIdentity kHelloDoor = {
    .name = "hello",
    .title = "Hello Door",
    .version = "1.0",
    .about = "A door that greets the caller by name, asks one question and shows the answer.\n",
    .closing = "The exit code is always 0.\n",
};
