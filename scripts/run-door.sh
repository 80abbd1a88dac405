#!/usr/bin/env bash
# Installs what is needed, builds the door, and starts it on the sysop's terminal with the
# example configuration. The door's own files (quip store, quip log) go to a scratch folder.
# Extra arguments replace the default keyword LOCAL: run-door.sh SYSOP
# A remote caller on the example DOOR.SYS (COM1 at 38400), visited from a UTF-8 terminal with
# telnet 127.0.0.1 2323:
#   TQ_COM1=listen:127.0.0.1:2323,telnet,utf8 scripts/run-door.sh DOORSYS
# The same caller on the example DOOR32.SYS:
#   TQ_COM1=listen:127.0.0.1:2323,telnet,utf8 scripts/run-door.sh TQ_DROPFILE=DOOR32.SYS
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=$root/build
# The first build takes a while; ninja shows how far it is on one line.
echo "Building the door (the first build takes a minute or more) ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
(cd "$build" && NINJA_STATUS="[%f/%t] " ninja quips quips-monitor)
scratch=${QUIPS_SCRATCH:-$build/scratch}
mkdir -p "$scratch"
cp -n "$root/examples/qv-quips.dat" "$scratch/" 2>/dev/null || true
# Fresh copies each run: the door writes the caller's state back into DOOR.SYS.
cp "$root/examples/DOOR.SYS" "$root/examples/DOOR32.SYS" "$scratch/"
cd "$scratch"
[ $# -gt 0 ] || set -- LOCAL
exec "$build/quips/quips" "$root/examples/DOORCONF.CFG" "$@"
