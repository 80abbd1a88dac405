#!/usr/bin/env bash
# The kit's entry stands above every other floor of the kit: the kit's floors may not include it,
# even kit/startup, which sees the whole kit; the door above the kit may.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-floors.py
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() {
  local file=$tree/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

put kit/entry/door_entry.h '#include <unistd.h>' '#include "platform/host/lines/line.h"'
put platform/host/lines/line.h '#include <unistd.h>'
put kit/startup/door_startup.cpp '#include "kit/entry/door_entry.h"'
put kit/supervision/line_input.cpp '#include "../entry/door_entry.h"'
put quips/main.cpp '#include "kit/entry/door_entry.h"'

expected="\
kit/startup/door_startup.cpp:1: kit/startup may not include kit/entry/door_entry.h (kit/entry is above it)
kit/supervision/line_input.cpp:1: kit/supervision may not include kit/entry/door_entry.h (it sees kit/state, kit/basics, kit/terminal, kit/drop_files, kit/supervision, support, platform/dos, platform/machine)"

status=0
actual=$(timeout 60 "$check" "$tree") || status=$?
if [ "$status" -ne 1 ] || [ "$actual" != "$expected" ]; then
  echo "exit status $status (expected 1); output:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "floor check: the kit's floors may not include the entry above them"
