/*
 * Fills in the constant record that describes the door to the kit, including the door's own
 * paragraphs of its help.
 */
#include "quips/door_identity.h"

#include "quips/build_info.h"
#include "quips/quips_door.h"

namespace quips {

// The header's extern declaration gives this const external linkage; without that include it would
// be local to this file.
const kit::DoorIdentity kQuipsDoor = {
    .name = "quips",
    .title = kProgramName,
    .version = kProgramVersion,
    .build = kBuild,
    .about =
        "A door for a bulletin-board system: the board starts it for one caller, it\n"
        "lists the quips earlier callers left and lets the caller add one.\n",
    .closing =
        "The door's files qv-quips.qps, qv-quips.log and qv-quips.dat are in the\n"
        "current folder. The exit code is always 0.\n"
        "\n"
        "More in quips(1) and in the README (README.md in the source, or\n"
        "/usr/share/doc/quips/README.md where the package is installed).\n",
    .monitor_manual = true,
};

}  // namespace quips
