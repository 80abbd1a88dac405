#!/usr/bin/env bash
# Installs what is needed, builds, and starts the door on the sysop's terminal with the example
# configuration. The door's own files (quip store, quip log) go to a scratch folder.
# Extra arguments replace the default keyword LOCAL: run-door.sh SYSOP
# A remote caller on the example DOOR.SYS (COM1 at 38400), visited from a UTF-8 terminal with
# telnet 127.0.0.1 2323:
#   TQ_COM1=listen:127.0.0.1:2323,telnet,utf8 scripts/run-door.sh DOORSYS
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
scratch=${QUIPS_SCRATCH:-$root/build/scratch}
mkdir -p "$scratch"
cp -n "$root/examples/qv-quips.dat" "$scratch/" 2>/dev/null || true
# A fresh copy each run: the door writes the caller's state back into it (keyword DOORSYS).
cp "$root/examples/DOOR.SYS" "$scratch/"
cd "$scratch"
[ $# -gt 0 ] || set -- LOCAL
exec "$root/build/quips/quips" "$root/examples/DOORCONF.CFG" "$@"
