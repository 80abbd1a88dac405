#!/usr/bin/env bash
# Installs what is needed, checks formatting and the floors, builds, and runs every test: the
# unit and whole-door tests, the unit tests again each program whole in shuffled order, the
# release (the Debian package installed into a fresh Debian, the arm64 and armhf doors visited
# under qemu), the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, every test
# again under ThreadSanitizer (the machine thread against the door's), and each fuzz target for
# a short while over its seed corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/deps.sh
jobs=$(nproc)

echo "== formatting"
scripts/check-format.sh
echo "== floors"
scripts/check-floors.py
echo "== build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
scripts/clear-stale-faketime.sh
ctest --test-dir build --output-on-failure -j "$jobs"
echo "== unit tests again, each program whole and in shuffled order"
# CTest gives every test a process of its own; here each test starts where the one before it
# left the PC, so a state that power-on does not put back shows up.
# The programs' own messages are shown only when one fails.
shuffled=$(mktemp)
for program in build/tests/*_test; do
  name=$(basename "$program")
  [ "$name" = door_test ] && continue
  if ! (cd build/tests && "./$name" --gtest_shuffle --gtest_brief=1) >"$shuffled" 2>&1; then
    cat "$shuffled"
    exit 1
  fi
  echo "$name: $(grep PASSED "$shuffled" | grep -o '[0-9]* tests\?') passed in shuffled order"
done
rm -f "$shuffled"

echo "== release: the Debian package, and the small boards' doors each visited under qemu"
rm -rf release
scripts/release.sh
echo "== the Debian package, installed into a fresh Debian and purged"
tests/scripts/package_test.sh release/quips_*_amd64.deb

echo "== sanitizer build"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQUIPS_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER=clang++
echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE door

echo "== ThreadSanitizer build"
scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIPS_TSAN=ON \
  -DCMAKE_CXX_COMPILER=clang++
echo "== unit and whole-door tests under ThreadSanitizer"
# A race found in the door's own process ends it with TSan's exit code, which its test sees.
scripts/clear-stale-faketime.sh
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs"

echo "== fuzz targets"
scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIPS_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++
scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-10}"
