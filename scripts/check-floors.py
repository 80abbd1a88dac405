#!/usr/bin/env python3
"""Fails, with one line per include, when a source file includes from a floor it may not see.

check-floors.py [ROOT]   (ROOT: the repository, by default the one this script is in)

The floors, from the top: quips -> kit -> support -> platform; within the kit entry ->
startup -> supervision -> drop_files -> terminal -> basics -> state, within platform
dos -> host -> machine, and within the host waits -> monitor -> console -> base and
waits -> lines -> base. The kit's floors and support see DOS and the machine, never the host;
only the kit's entry (kit/entry), which builds the world a door's program runs in, wires the
host, and so stands above every other floor of the kit. The machine, support and the kit's
floors use no system or library header beyond the C++ standard library's.
"""

import os
import re
import sys

# Headers in angle brackets that name a file (<unistd.h>, <sys/stat.h>, <curses.h>): the C
# library, POSIX and outside libraries. The C++ standard library's headers have no extension.
SYSTEM = "<system headers>"
ANYTHING = "<anything>"

# What each folder's (or file's) includes may name: a folder stands for everything under it.
# A folder or file without a row of its own takes its parent's row; a source file that no row
# covers is an offence of its own, so a new folder gets its row when it is made.
MAY_INCLUDE = {
    "platform/machine": ["platform/machine"],
    # The host's floors, from the bottom: the base; the lines and the console on it, neither
    # seeing the other; the monitor on the console; the program thread's waits on them all.
    "platform/host/base": ["platform/host/base", "platform/machine", SYSTEM],
    "platform/host/lines": ["platform/host/lines", "platform/host/base", "platform/machine",
                            SYSTEM],
    "platform/host/console": ["platform/host/console", "platform/host/base", "platform/machine",
                              SYSTEM],
    "platform/host/monitor": ["platform/host/monitor", "platform/host/console",
                              "platform/host/base", "platform/machine", SYSTEM],
    "platform/host/waits": ["platform/host", "platform/machine", SYSTEM],
    "platform/dos": ["platform/dos", "platform/host", "platform/machine", SYSTEM],
    "support/serial": ["support/serial", "platform/dos", "platform/machine"],
    "support/video": ["support/video", "platform/dos", "platform/machine"],
    "support/dos": ["support/dos", "platform/dos", "platform/machine"],
    # The kit's own floors, from the bottom: each sees the ones before it.
    "kit/state": ["kit/state", "support/video", "platform/machine"],
    "kit/basics": ["kit/state", "kit/basics", "support", "platform/dos", "platform/machine"],
    "kit/terminal": ["kit/state", "kit/basics", "kit/terminal", "support", "platform/dos",
                     "platform/machine"],
    "kit/drop_files": ["kit/state", "kit/basics", "kit/terminal", "kit/drop_files", "support",
                       "platform/dos", "platform/machine"],
    "kit/supervision": ["kit/state", "kit/basics", "kit/terminal", "kit/drop_files",
                        "kit/supervision", "support", "platform/dos", "platform/machine"],
    "kit/startup": ["kit", "support", "platform/dos", "platform/machine"],
    "kit/entry": ["kit", "support", "platform", SYSTEM],
    "quips": ["quips", "kit", "support", "platform/dos", "platform/machine"],
    "quips/main.cpp": ["quips", "kit", "support", "platform", SYSTEM],
    "quips/monitor_main.cpp": ["quips", "kit", "support", "platform", SYSTEM],
    # Tests, fuzz targets and benchmarks reach into every floor they exercise.
    "tests": [ANYTHING],
    "fuzz": [ANYTHING],
    "bench": [ANYTHING],
}

# A folder that stands above the rows named beside it although they see a folder it lies in: the
# kit's floors see "kit" (kit/startup sees the whole of it), never the entry above them.
ABOVE = {
    "kit/entry": ["kit/state", "kit/basics", "kit/terminal", "kit/drop_files", "kit/supervision",
                  "kit/startup"],
}

SOURCE = re.compile(r".*\.(h|c|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def row_of(path):
    """The table's key for a file: the file itself or its nearest folder that has a row."""
    key = path
    while key and key not in MAY_INCLUDE:
        key = os.path.dirname(key)
    return key or None


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


def sources(root):
    found = set()
    for top in sorted({key.split("/")[0] for key in MAY_INCLUDE}):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if SOURCE.match(name):
                    found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def resolve(including, target, known):
    """The tree path a quoted include names: beside the including file first, then from the
    root, as the compiler looks; None for a header from outside the tree."""
    for candidate in (os.path.join(os.path.dirname(including), target), target):
        candidate = os.path.normpath(candidate)
        if candidate in known:
            return candidate
    return None


def offences(root):
    known = sources(root)
    for path in sorted(known):
        key = row_of(path)
        if key is None:
            yield path, None, "no row of the floor table covers this file"
            continue
        allowed = MAY_INCLUDE[key]
        if ANYTHING in allowed:
            continue
        seen = ", ".join(allowed)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                bracket, target = match.groups()
                if bracket == "<":
                    if "." in os.path.basename(target) and SYSTEM not in allowed:
                        yield path, number, f"{key} may not include <{target}> (it sees {seen})"
                    continue
                named = resolve(path, target, known)
                if named and not any(within(named, folder) for folder in allowed):
                    yield path, number, f"{key} may not include {named} (it sees {seen})"
                    continue
                for top, below in ABOVE.items():
                    if named and within(named, top) and key in below:
                        yield path, number, f"{key} may not include {named} ({top} is above it)"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    failed = False
    for path, number, text in offences(root):
        failed = True
        print(f"{path}:{number}: {text}" if number else f"{path}: {text}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
