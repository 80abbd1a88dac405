#!/usr/bin/env bash
# The kit as another door's author meets it:
#   tests/scripts/kit_install_test.sh BUILD-TREE
# The kit is installed from the build tree into a scratch prefix (its install component alone);
# the installed reference quotes the installed example's code; every header installed compiles
# from there; a copy of examples/hello-door, away from the
# source tree, builds against that prefix through find_package with no flag and no header from
# the source or build tree; the door it makes serves whole visits over a socket, from a DOOR.SYS
# and from a DOOR32.SYS (tests/scripts/hello_visit.py); and the door builds static through the
# pkg-config file too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tree=$(realpath "$1")

fail() { echo "FAILED: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
case "$work/" in
  "$root"/* | "$tree"/*) fail "the scratch folder $work lies in the tree" ;;
esac
# Whether a text file under a folder names the source or the build tree; prints the files.
names_a_tree() { grep -rlIF -e "$root" -e "$tree" "$@"; }

prefix=$work/prefix
cmake --install "$tree" --prefix "$prefix" --component kit >/dev/null
include=$prefix/include/thornquiver
for file in "$include/kit/entry/door_entry.h" "$include/kit/terminal/output.h"; do
  [ -f "$file" ] || fail "$file is not installed"
done
! names_a_tree "$prefix" || fail "the installed files above name the tree"
echo "installed into $prefix: $(find "$prefix" -type f | wc -l) files"
# The reference's tour is the example door's code as it is.
docs=$prefix/share/doc/libthornquiver-dev
python3 - "$docs/REFERENCE.md" "$docs"/examples/hello-door/*.{h,cpp} <<'EOF_PY' ||
import sys
reference = open(sys.argv[1]).read()
sys.exit(any(open(name).read() not in reference for name in sys.argv[2:]))
EOF_PY
  fail "the reference's tour is not the example's code (examples/hello-door/*.h, *.cpp)"
echo "the reference quotes the example door's code"

# Each installed header with everything it includes, from the prefix alone.
(cd "$include" && find . -name '*.h' | sed 's|^\./\(.*\)|#include "\1"|') >"$work/headers.cpp"
c++ -std=c++20 -fsyntax-only -I"$include" "$work/headers.cpp" ||
  fail "the installed headers do not compile on their own"
echo "the installed headers compile from the prefix: $(wc -l <"$work/headers.cpp") headers"

cp -r "$root/examples/hello-door" "$work/hello-door"
cmake -S "$work/hello-door" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/configure.log" || { cat "$work/configure.log"; fail "configure"; }
ninja -C "$work/build" >"$work/build.log" || { cat "$work/build.log"; fail "build"; }
# The flags of every compile and link, and every header the compiles read.
ninja -C "$work/build" -t deps >"$work/deps"
! names_a_tree "$work/build/compile_commands.json" "$work/build/build.ninja" "$work/deps" ||
  fail "the example's build above names the tree"
grep -qF "$include/kit/entry/door_entry.h" "$work/deps" || fail "the kit's headers came from elsewhere"
echo "the example door built against $prefix alone"

"$here/hello_visit.py" "$work/build/hello" "$work/build/hello-monitor" "$root/examples" \
  "$(mkdir "$work/nodes" && echo "$work/nodes")"

# The pkg-config file links a door on its own: Libs.private adds what a static door needs.
pkg_config_path=$(dirname "$(find "$prefix" -name thornquiver.pc)")
read -ra flags <<<"$(PKG_CONFIG_PATH=$pkg_config_path pkg-config --static --cflags --libs thornquiver)"
c++ -std=c++20 -static -o "$work/hello-static" "$work/hello-door/hello.cpp" "${flags[@]}" \
  2>"$work/static.log" || { cat "$work/static.log"; fail "the static link by pkg-config"; }
[ "$("$work/hello-static" --version | head -n 1)" = "Hello Door 1.0" ] ||
  fail "the static door's --version"
echo "the static door built through thornquiver.pc answers --version"
