#!/usr/bin/env bash
# Installs the Debian packages the door, its tests, its benchmarks and its release need.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libncurses-dev libvterm-dev libtelnet-dev zlib1g-dev
  tmux faketime socat picocom python3
  dpkg-dev man-db file debootstrap
)
# The release's doors for the small boards: the cross toolchains, the boards' own libraries to
# link, and the emulator their tests run them under.
boards=(arm64 armhf)
packages+=(qemu-user-static)
for board in "${boards[@]}"; do
  packages+=(crossbuild-essential-"$board" libncurses-dev:"$board" libtelnet-dev:"$board"
    zlib1g-dev:"$board")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
added=0
for board in "${boards[@]}"; do
  if ! dpkg --print-foreign-architectures | grep -qx "$board"; then
    "${sudo_cmd[@]}" dpkg --add-architecture "$board"
    added=1
  fi
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]} || added)); then
  "${sudo_cmd[@]}" apt-get update -qq
fi
if ((${#missing[@]})); then
  echo "Installing ${missing[*]} ..."
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
