#!/usr/bin/env bash
# How often a hang-up in the door's first milliseconds ends it by the signal's default action
# rather than by its own exit: SIGHUP sent 0 to 6 ms after the door's exec, 200 times, with the
# deaths by delay. Reports, never gates. What dies falls before the program's first
# instruction (the kernel's exec, the dynamic loader); a board that starts the door with the
# hang-up signals blocked loses none.
#   bench/hang_up_at_start.sh [path/to/quips]     (needs python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quips=$(realpath "${1:-$root/build/quips/quips}")
[ -x "$quips" ] || { echo "no quips binary at $quips (build first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'DOOR.SYS\r\nBench Board\r\nPat\r\nSysop\r\n' > "$work/DOORCONF.CFG"
export QUIPS="$quips" DOOR_SYS="$root/examples/DOOR.SYS" WORK="$work"
exec python3 - <<'PY'
import os, shutil, signal, socket, subprocess, time

QUIPS, WORK = os.environ["QUIPS"], os.environ["WORK"]
STEPS, ROUNDS, STEP = 25, 8, 0.00025
deaths = {}
for i in range(STEPS * ROUNDS):
    shutil.copy(os.environ["DOOR_SYS"], f"{WORK}/DOOR.SYS")
    caller, door = socket.socketpair()
    env = dict(os.environ, TQ_CONSOLE="none", TQ_COM1=f"fd:{door.fileno()}")
    # Popen returns once the child has exec'd the door.
    p = subprocess.Popen([QUIPS, "DOORCONF.CFG"], cwd=WORK, env=env, pass_fds=[door.fileno()],
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    door.close()
    delay = (i % STEPS) * STEP
    start = time.perf_counter()
    while time.perf_counter() - start < delay:
        pass
    p.send_signal(signal.SIGHUP)
    try:
        code = p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
        code = p.wait()
    caller.close()
    if code < 0:
        us = round(delay * 1e6)
        deaths[us] = deaths.get(us, 0) + 1
total = sum(deaths.values())
print(f"SIGHUP 0-6 ms after exec: {total} of {STEPS * ROUNDS} ended the door by the default action")
if deaths:
    print("  by delay (us: deaths): " + ", ".join(f"{us}: {n}" for us, n in sorted(deaths.items())))
PY
