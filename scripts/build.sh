#!/usr/bin/env bash
# Configures and builds one tree: build.sh DIR [cmake options...]
# Progress lines are left out; the compiler's messages are shown as they come.
set -euo pipefail
dir=$1
shift
cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja "$@" >/dev/null
ninja -C "$dir" --quiet
