#!/usr/bin/env bash
# A door built for a small board, checked on this machine:
#   tests/scripts/cross_door_test.sh arm64|armhf DOOR
# It must be a static program for that board's processor, answer --version, and serve a whole
# visit over a socket under qemu's user-mode emulator, which is called by its name: binfmt_misc
# may not be mounted.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
arch=$1
door=$(realpath "$2")
case $arch in
  arm64) machine="ARM aarch64" emulator=qemu-aarch64-static ;;
  armhf) machine="ARM, EABI5" emulator=qemu-arm-static ;;
  *) echo "No emulated check for $arch (arm64 or armhf)" >&2; exit 2 ;;
esac

fail() { echo "FAILED ($arch): $*" >&2; exit 1; }
description=$(file -b "$door")
[[ $description == *"$machine"* ]] || fail "not an $arch program: $description"
[[ $description == *"statically linked"* || $description == *"static-pie linked"* ]] ||
  fail "not static: $description"
# armel is EABI5 too; armhf passes floating-point arguments in the VFP registers.
if [ "$arch" = armhf ]; then
  readelf -A "$door" | grep -q "Tag_ABI_VFP_args: VFP registers" || fail "not hard-float"
fi
echo "$arch: $description"

version=$("$emulator" "$door" --version)
[ "$(head -n 1 <<<"$version")" = "Quorvane BBS Quips 1.00" ] || fail "--version said: $version"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$examples/DOORCONF.CFG" "$examples/DOOR.SYS" "$examples/qv-quips.dat" "$scratch/"
"$here/socket_visit.py" "$scratch" "$emulator" "$door" DOORCONF.CFG
echo "$arch: the door served a whole visit under $emulator"
