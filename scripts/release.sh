#!/usr/bin/env bash
# Builds the release into release/: for amd64 the Debian packages (quips: the door, the monitor,
# the manual pages, the README and the examples; libthornquiver-dev: the kit for other doors),
# and for each architecture the door alone, static (quips-VERSION-ARCH). The doors for the small
# boards' arm64 and armhf come from Debian's cross toolchains and are each checked by a whole
# visit under qemu.
#   scripts/release.sh                     amd64, arm64 and armhf
#   scripts/release.sh amd64 ...           only those named
# Each architecture is a Release tree of its own, build-release-ARCH, built as the project's
# own options build it, through ccache when the machine has it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"

[ $# -gt 0 ] || set -- amd64 arm64 armhf
version=$(sed -n 's/^project(quips VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
mkdir -p release

for arch in "$@"; do
  tree=build-release-$arch
  options=(-DCMAKE_BUILD_TYPE=Release -DQUIPS_TESTS=OFF -DQUIPS_BENCH=OFF "${launcher[@]}")
  case $arch in
    amd64) ;;
    arm64 | armhf) options+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake") ;;
    *) echo "Not an architecture of the release: $arch (amd64, arm64 or armhf)" >&2; exit 2 ;;
  esac
  echo "== release: $arch"
  scripts/build.sh "$tree" "${options[@]}"
  # The door as it is installed, stripped by the tree's own (cross) strip.
  stage=$tree/stage
  rm -rf "$stage"
  cmake --install "$tree" --prefix "$root/$stage" --strip >/dev/null
  cp "$stage/bin/quips" "release/quips-$version-$arch"
  echo "release/quips-$version-$arch"
  if [ "$arch" = amd64 ]; then
    (cd "$tree" && cpack -G DEB >/dev/null)
    for package in quips libthornquiver-dev; do
      mv "$tree/${package}_${version}_amd64.deb" release/
      echo "release/${package}_${version}_amd64.deb"
    done
  else
    tests/scripts/cross_door_test.sh "$arch" "release/quips-$version-$arch"
  fi
done
