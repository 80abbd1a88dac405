#!/usr/bin/env bash
# The floor check on a small tree: each include against the floors gives its one line, and the
# includes the floors allow give none.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-floors.py
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# put FILE LINE...: writes FILE in the tree, one include a line.
put() {
  local file=$tree/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

put platform/machine/uart.h '#include <cstdint>'
put platform/machine/bus.cpp '#include "platform/machine/uart.h"' \
  '#include "platform/host/lines/line.h"' '#include "../host/lines/line.h"'
# The host's floors: the lines and the console never see each other, nor the console the
# monitor above it; the waits see them all; a file straight in platform/host is on no floor.
put platform/host/lines/line.h '#include <unistd.h>' '#include "platform/machine/uart.h"' \
  '#include "platform/host/base/settings.h"' '#include "platform/host/console/console.h"'
put platform/host/base/settings.h '#include <string>'
put platform/host/console/console.h '#include "platform/host/base/settings.h"' '#include <curses.h>'
put platform/host/console/idle.cpp '#include "platform/host/monitor/server.h"' \
  '#include "platform/host/lines/line.h"'
put platform/host/monitor/server.h '#include "platform/host/console/console.h"'
put platform/host/waits/wait.cpp '#include "platform/host/monitor/server.h"' \
  '#include "platform/host/lines/line.h"'
put platform/host/stray.cpp '#include "platform/host/base/settings.h"'
put platform/dos/files.cpp '#include "platform/host/lines/line.h"' '#include <sys/stat.h>'
put support/serial/com.h '#include "platform/dos/files.h"'
put support/video/window.cpp '#include "support/serial/com.h"' '#include <poll.h>' \
  '#include "window.h"'
put support/video/window.h '#include "platform/machine/uart.h"'
put kit/terminal/output.h '#include "support/video/window.h"'
put kit/terminal/output.cpp '#include "output.h"' '#include "../startup/drop.h"' \
  '#include "platform/host/lines/line.h"' '#include "quips/door.h"' '#include "tests/fixture.h"'
put kit/stray.h '#include <cstdint>'
put kit/startup/drop.h '#include "kit/terminal/output.h"' '#include <vterm.h>'
put quips/door.h '#include "kit/terminal/output.h"' '#include "platform/host/lines/line.h"'
put quips/main.cpp '#include "quips/door.h"' '#include "platform/host/lines/line.h"' '#include <unistd.h>'
put tests/fixture.h '#include "platform/host/lines/line.h"' '#include <gtest/gtest.h>'
put fuzz/fuzz_drop.cpp '#include "kit/startup/drop.h"' '#include "platform/host/lines/line.h"'

expected="\
kit/startup/drop.h:2: kit/startup may not include <vterm.h> (it sees kit, support, platform/dos, platform/machine)
kit/stray.h: no row of the floor table covers this file
kit/terminal/output.cpp:2: kit/terminal may not include kit/startup/drop.h (it sees kit/state, kit/basics, kit/terminal, support, platform/dos, platform/machine)
kit/terminal/output.cpp:3: kit/terminal may not include platform/host/lines/line.h (it sees kit/state, kit/basics, kit/terminal, support, platform/dos, platform/machine)
kit/terminal/output.cpp:4: kit/terminal may not include quips/door.h (it sees kit/state, kit/basics, kit/terminal, support, platform/dos, platform/machine)
kit/terminal/output.cpp:5: kit/terminal may not include tests/fixture.h (it sees kit/state, kit/basics, kit/terminal, support, platform/dos, platform/machine)
platform/host/console/idle.cpp:1: platform/host/console may not include platform/host/monitor/server.h (it sees platform/host/console, platform/host/base, platform/machine, <system headers>)
platform/host/console/idle.cpp:2: platform/host/console may not include platform/host/lines/line.h (it sees platform/host/console, platform/host/base, platform/machine, <system headers>)
platform/host/lines/line.h:4: platform/host/lines may not include platform/host/console/console.h (it sees platform/host/lines, platform/host/base, platform/machine, <system headers>)
platform/host/stray.cpp: no row of the floor table covers this file
platform/machine/bus.cpp:2: platform/machine may not include platform/host/lines/line.h (it sees platform/machine)
platform/machine/bus.cpp:3: platform/machine may not include platform/host/lines/line.h (it sees platform/machine)
quips/door.h:2: quips may not include platform/host/lines/line.h (it sees quips, kit, support, platform/dos, platform/machine)
support/video/window.cpp:1: support/video may not include support/serial/com.h (it sees support/video, platform/dos, platform/machine)
support/video/window.cpp:2: support/video may not include <poll.h> (it sees support/video, platform/dos, platform/machine)"

status=0
actual=$(timeout 60 "$check" "$tree") || status=$?
if [ "$status" -ne 1 ] || [ "$actual" != "$expected" ]; then
  echo "exit status $status (expected 1); output:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

# With the offending includes gone the check passes and says nothing.
for file in kit/stray.h kit/startup/drop.h kit/terminal/output.cpp platform/machine/bus.cpp quips/door.h \
  support/video/window.cpp platform/host/console/idle.cpp platform/host/stray.cpp; do
  rm "$tree/$file"
done
put platform/host/lines/line.h '#include <unistd.h>' '#include "platform/machine/uart.h"' \
  '#include "platform/host/base/settings.h"'
actual=$(timeout 60 "$check" "$tree")
[ -z "$actual" ] || { echo "unexpected output on a clean tree: $actual"; exit 1; }
echo "floor check: offences found, clean tree passes"
