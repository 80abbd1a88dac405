#!/usr/bin/env python3
"""The manual pages and the door's help against the README:

    man_pages_test.py SOURCE_DIR QUIPS_BINARY

Each page must render through `man -l` without a warning. quips(1) and `quips --help` must
name every entry of every table in the README's sysop part (the keywords, the settings, the
lines and their options: each word in backticks in a table's first column) and quips(1) every
sysop key; quips-monitor(1) must name the monitor's keys and its folder setting. The names are
read from the README itself, so that one added there and missed here fails.
"""

import os
import re
import subprocess
import sys

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def section(text, heading):
    """The README's text from the heading to the next heading of the same level."""
    start = text.index(heading + "\n")
    level = heading.split(" ")[0]
    end = text.find("\n" + level + " ", start + len(heading))
    return text[start:] if end < 0 else text[start:end]


def table_names(sysop_part):
    """Every word in backticks in the first column of each table, but the header rows."""
    names = []
    previous = ""
    for line in sysop_part.splitlines():
        if line.startswith("|") and not re.match(r"\|\s*-", line):
            header = not previous.startswith("|")
            if not header:
                first_cell = line.split("|")[1]
                names += re.findall(r"`([^`]+)`", first_cell)
        previous = line
    return names


def keys(text):
    """The keys a paragraph names: F3, Alt-X, ESC, Ctrl-]."""
    return sorted(set(re.findall(r"\bF\d+\b|\bAlt-[A-Z]\b|\bESC\b|Ctrl-\]", text)))


def named(name, text):
    """Whether text names name as a word of its own: TQ_COM1 is not named by TQ_COM10."""
    before = r"(?<!\w)" if re.match(r"\w", name[0]) else ""
    after = r"(?!\w)" if re.match(r"\w", name[-1]) else ""
    return re.search(before + re.escape(name) + after, text) is not None


def rendered(page):
    environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    shown = subprocess.run(["man", "--warnings", "-l", page], env=environment,
                           capture_output=True, text=True)
    check(shown.returncode == 0, f"man -l {page} exits with {shown.returncode}")
    check(shown.stderr == "", f"man -l {page} warns: {shown.stderr}")
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "SEE ALSO"):
        check(re.search("^" + heading + "$", shown.stdout, re.M) is not None,
              f"{page} has no {heading} section")
    # Words broken across lines would hide a name; the pages turn hyphenation off.
    return " ".join(shown.stdout.split())


def main():
    source, quips = sys.argv[1], sys.argv[2]
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    sysop_part = readme[:readme.index("\n## For developers\n")]
    names = table_names(sysop_part)
    check(len(names) > 20, f"the README's tables gave only {names}")
    sysop_keys = keys(section(readme, "## Sysop keys"))
    monitor_keys = keys(section(readme, "## Watching a node: the sysop's monitor"))
    check("F10" in sysop_keys and "Ctrl-]" in monitor_keys,
          f"the README's keys: {sysop_keys} {monitor_keys}")

    door_page = rendered(os.path.join(source, "man", "quips.1"))
    monitor_page = rendered(os.path.join(source, "man", "quips-monitor.1"))
    answer = subprocess.run([quips, "--help"], capture_output=True, text=True)
    check(answer.returncode == 0, f"quips --help exits with {answer.returncode}")
    help_text = " ".join(answer.stdout.split())

    for name in names:
        check(named(name, door_page), f"quips(1) does not name {name}")
        check(named(name, help_text), f"quips --help does not name {name}")
    for key in sysop_keys:
        check(named(key, door_page), f"quips(1) does not name the sysop key {key}")
    for key in monitor_keys + ["TQ_MONITOR"]:
        check(named(key, monitor_page), f"quips-monitor(1) does not name {key}")

    for failure in failures:
        print(failure)
    checked = 2 * len(names) + len(sysop_keys) + len(monitor_keys) + 1
    print(f"{checked} names looked for in the pages and the help: {len(failures)} missing or wrong")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
