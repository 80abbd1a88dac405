#!/usr/bin/env bash
# The Debian package as a sysop meets it:
#   tests/scripts/package_test.sh release/quips_VERSION_amd64.deb
# Installed with dpkg into a fresh Debian of this machine's release (made by debootstrap in a
# folder of its own, removed at the end whatever happens), the door serves a whole visit from a
# scratch folder to a caller on a socket, answers --version from /usr/bin, the monitor starts,
# the manual pages render, and purging the package leaves every file of that system as it was
# before the package came.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
package=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$package"
fi

fail() { echo "FAILED: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quips-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
system=$work/system
in_system() { chroot "$system" "$@"; }
# Every file and folder of the system but dpkg's own records of what it did.
files_of_system() {
  (cd "$system" && find . -xdev \( -path ./var/lib/dpkg -o -path ./var/log/dpkg.log \) -prune \
    -o -print | sort)
}

. /etc/os-release
mirror=$(apt-get indextargets --format '$(REPO_URI)' "Release: $VERSION_CODENAME" \
  "Created-By: Packages" | head -n 1)
if ! debootstrap --variant=minbase "$VERSION_CODENAME" "$system" "$mirror" \
  >"$work/debootstrap.log" 2>&1; then
  tail -n 20 "$work/debootstrap.log" >&2
  fail "debootstrap of $VERSION_CODENAME from $mirror"
fi
echo "a fresh $VERSION_CODENAME in $system"
files_of_system >"$work/before"

cp "$package" "$system/tmp/quips.deb"
in_system dpkg -i /tmp/quips.deb >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
rm "$system/tmp/quips.deb"
for file in /usr/bin/quips /usr/bin/quips-monitor /usr/share/man/man1/quips.1.gz \
  /usr/share/man/man1/quips-monitor.1.gz /usr/share/doc/quips/README.md \
  /usr/share/doc/quips/examples/DOORCONF.CFG /usr/share/doc/quips/examples/DOOR.SYS; do
  [ -f "$system$file" ] || fail "$file is not installed"
done
echo "installed: the programs, the manual pages, the README and the examples"

version=$(in_system /usr/bin/quips --version)
[ "$(head -n 1 <<<"$version")" = "Quorvane BBS Quips $(dpkg-deb -f "$package" Version)" ] ||
  fail "/usr/bin/quips --version said: $version"
echo "/usr/bin/quips --version: $(head -n 1 <<<"$version")"
# The monitor is linked dynamically: it starts only when the package named its libraries.
in_system /usr/bin/quips-monitor --help >/dev/null || fail "/usr/bin/quips-monitor --help"
echo "/usr/bin/quips-monitor --help: exit 0"
for page in quips quips-monitor; do
  shown=$(MANWIDTH=80 man -l "$system/usr/share/man/man1/$page.1.gz" 2>&1)
  grep -q "^ *$page - " <<<"$shown" || fail "man $page shows: $shown"
done
echo "man quips, man quips-monitor: shown"

# A node folder of the sysop's own, filled from the installed examples.
node=/srv/node1
mkdir -p "$system$node"
cp "$system/usr/share/doc/quips/examples/DOORCONF.CFG" \
  "$system/usr/share/doc/quips/examples/DOOR.SYS" "$system$node/"
"$here/socket_visit.py" "$system$node" chroot "$system" /bin/sh -c \
  "cd $node && TQ_MONITOR=$node/monitor exec /usr/bin/quips DOORCONF.CFG"
echo "the installed door served a whole visit in $node"
rm -rf "${system:?}$node"

in_system dpkg --purge quips >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg --purge"; }
if in_system dpkg-query -W quips >/dev/null 2>&1; then fail "dpkg still knows quips"; fi
files_of_system >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the files above changed between before and after"
echo "purged: nothing left behind"
