#!/usr/bin/env bash
# The door against the floor, in one run: a static C program (bench/floor.c, built here) that
# gives a socket caller the same bytes the door gives and echoes keys as the door does. The
# contenders take turns, round after round, so a busy machine slows both alike; each figure is
# min / median / max of its rounds, and the ratio door/floor is taken pair by pair (round by
# round). Reports, never gates; the goal column says what the door aims for.
#   bench/door_vs_floor.sh [path/to/quips]    (a Release build: build-rel/quips/quips)
#   ROUNDS=n (7 by default), IDLE_SECONDS=n (10), IDLE_DOORS=n (200)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quips=$(realpath "${1:-$root/build-rel/quips/quips}")
[ -x "$quips" ] || { echo "no quips binary at $quips (build first)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed (scripts/deps.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/floor" "$root/bench/floor.c"
export QUIPS="$quips" FLOOR="$work/floor" WORK="$work" DOOR_SYS="$root/examples/DOOR.SYS"
export ROUNDS=${ROUNDS:-7} IDLE_SECONDS=${IDLE_SECONDS:-10} IDLE_DOORS=${IDLE_DOORS:-200}
# door_process.py, without leaving compiled files in the tree
export PYTHONPATH="$root/bench${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1
exec python3 - <<'PY'
import os, select, socket, statistics, subprocess, tempfile, time

from door_process import cpu_and_wakeups, peak_memory, quip_store

QUIPS, FLOOR, WORK = os.environ["QUIPS"], os.environ["FLOOR"], os.environ["WORK"]
ROUNDS, IDLE, IDLE_DOORS = (int(os.environ[k]) for k in ("ROUNDS", "IDLE_SECONDS", "IDLE_DOORS"))
DOOR_SYS = open(os.environ["DOOR_SYS"], "rb").read()
TICKS = os.sysconf("SC_CLK_TCK")
PROMPT = b"add a line?"
INPUT_LINE = b"Enter your quip now!"


def node(rate="38400", quips=b""):
    d = tempfile.mkdtemp(prefix="node-", dir=WORK)
    open(f"{d}/DOORCONF.CFG", "wb").write(b"DOOR.SYS\r\nBench Board\r\nPat\r\nSysop\r\n")
    open(f"{d}/DOOR.SYS", "wb").write(DOOR_SYS.replace(b"38400", rate.encode()))
    open(f"{d}/qv-quips.qps", "wb").write(quips)
    return d


class Contender:
    """One started door or floor with the caller's end of its socket."""

    def __init__(self, kind, d, sent=None, paced=None):
        ours, theirs = socket.socketpair()
        fd = theirs.fileno()
        if kind == "door":
            env = dict(os.environ, TQ_CONSOLE="none",
                       TQ_COM1=f"fd:{fd}" + (",paced" if paced else ""))
            argv = [QUIPS, "DOORCONF.CFG"]
        else:
            env = dict(os.environ)
            argv = [FLOOR, str(fd), sent] + ([str(paced)] if paced else [])
        self.start = time.perf_counter()
        self.process = subprocess.Popen(argv, cwd=d, env=env, pass_fds=[fd],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        theirs.close()
        self.socket = ours
        self.data = b""

    def read_until(self, mark):
        while mark not in self.data[-8192:]:
            chunk = self.socket.recv(1 << 20)
            if not chunk:
                raise RuntimeError("line closed")
            self.data += chunk
        return time.perf_counter()

    def hang_up(self):
        fd = os.pidfd_open(self.process.pid)
        t0 = time.perf_counter()
        self.socket.close()
        select.select([fd], [], [], 10)
        took = time.perf_counter() - t0
        os.close(fd)
        self.process.wait()
        return took


def capture(d, mark):
    """What the door sends up to mark: the floor sends these very bytes."""
    c = Contender("door", d)
    c.read_until(mark)
    c.hang_up()
    path = f"{d}/sent-{len(c.data)}"
    open(path, "wb").write(c.data[:c.data.index(mark) + len(mark)])
    return path


def to_input_line(c):
    c.read_until(PROMPT)
    if c.process.args[0] == QUIPS:
        c.data = b""
        c.socket.sendall(b"y")
        c.read_until(INPUT_LINE)
        while b">" not in c.data[c.data.index(INPUT_LINE):]:
            c.data += c.socket.recv(4096)


rows = []


def figure(name, unit, door, floor, goal):
    rows.append((name, unit, door, floor, goal))
    print(f"  measured: {name}", flush=True)


def rounds(measure, n=ROUNDS):
    """measure(kind) -> value, door and floor in turn, n rounds."""
    door, floor = [], []
    for _ in range(n):
        door.append(measure("door"))
        floor.append(measure("floor"))
    return door, floor


print(f"door: {QUIPS}\nfloor: static C program, same bytes on the same kind of socket\n"
      f"rounds: {ROUNDS}; load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores",
      flush=True)

# Start to the first byte, a small store.
small = node(quips=quip_store(2000))
small_sent = capture(small, PROMPT)


def first_byte(kind):
    c = Contender(kind, small, small_sent)
    c.socket.recv(1)
    took = time.perf_counter() - c.start
    c.hang_up()
    return took * 1000


figure("start to first byte (fd:N socket)", "ms", *rounds(first_byte, ROUNDS * 3),
       lambda d, f: (statistics.median(d) <= statistics.median(f) + 0.5, "<= floor + 0.5 ms"))

# About 1 MiB of stored quips listed, start to the question; peak memory there.
big = node(quips=quip_store(1 << 20))
big_sent = capture(big, PROMPT)
big_memory = {"door": [], "floor": []}


def long_list(kind):
    c = Contender(kind, big, big_sent)
    took = c.read_until(PROMPT) - c.start
    big_memory[kind].append(peak_memory(c.process.pid))
    c.hang_up()
    return took * 1000


door, floor = rounds(long_list)
figure(f"1 MiB of quips ({os.path.getsize(big_sent)} bytes), start to the question", "ms",
       door, floor,
       lambda d, f: (statistics.median([a / b for a, b in zip(d, f)]) <= 35, "<= 35 x floor"))
figure("peak memory at the question, 1 MiB store", "KiB", big_memory["door"],
       big_memory["floor"], lambda d, f: (statistics.median(d) <= 3072, "<= 3072 KiB"))

# Peak memory with the small store; key to echo in the input line.
small_memory = {"door": [], "floor": []}
p50 = {"door": [], "floor": []}


def echo(kind):
    c = Contender(kind, small, small_sent)
    to_input_line(c)
    small_memory[kind].append(peak_memory(c.process.pid))
    time.sleep(0.05)
    latencies = []
    for i in range(400):
        key, shown = (b"a", b"a") if i % 2 == 0 else (b"\b", b"\b \b")
        t0 = time.perf_counter()
        c.socket.sendall(key)
        got = b""
        while not got.endswith(shown):
            got += c.socket.recv(64)
        latencies.append((time.perf_counter() - t0) * 1000)
        time.sleep(0.002)  # typing, not a paste
    c.hang_up()
    latencies.sort()
    p50[kind].append(latencies[len(latencies) // 2])
    return latencies[len(latencies) * 99 // 100]


door, floor = rounds(echo)
figure("key to echo, p99 (400 keys a round)", "ms", door, floor,
       lambda d, f: (statistics.median(d) <= min(0.25, statistics.median(f) + 0.1),
                     "<= 0.25 ms and <= floor + 0.1 ms"))
figure("key to echo, p50", "ms", p50["door"], p50["floor"], None)
figure("peak memory at the question, small store", "KiB", small_memory["door"],
       small_memory["floor"], lambda d, f: (statistics.median(d) <= 2048, "<= 2048 KiB"))

# A paced 115200 line: the share of the line rate (11520 bytes a second).
paced = node(rate="115200", quips=quip_store(24 << 10))
paced_sent = capture(paced, PROMPT)


def paced_share(kind):
    c = Contender(kind, paced, paced_sent, paced=11520)
    c.socket.recv(1)
    t0 = time.perf_counter()
    c.read_until(PROMPT)
    seconds = time.perf_counter() - t0
    c.hang_up()
    return 100 * (os.path.getsize(paced_sent) - 1) / seconds / 11520


figure(f"paced 115200 line, {os.path.getsize(paced_sent)} bytes: share of the line rate", "%",
       *rounds(paced_share, max(2, ROUNDS // 3)),
       lambda d, f: (statistics.median(d) >= 99.5, ">= 99.5 %"))

# Idle at the question, and a hang-up there.


def idle(kind):
    c = Contender(kind, small, small_sent)
    c.read_until(PROMPT)
    time.sleep(0.5)
    c0, w0 = cpu_and_wakeups([c.process.pid])
    time.sleep(IDLE)
    c1, w1 = cpu_and_wakeups([c.process.pid])
    c.hang_up()
    return (w1 - w0) / IDLE, 100 * (c1 - c0) / TICKS / IDLE


door, floor = rounds(idle, 1)
figure(f"idle at the question: wakeups a second ({IDLE} s)", "/s", [w for w, _ in door],
       [w for w, _ in floor], lambda d, f: (max(d) <= 1, "<= 1 /s"))
figure("idle at the question: CPU", "% core", [c for _, c in door], [c for _, c in floor],
       lambda d, f: (max(d) < 0.01, "no CPU"))


def hang_up(kind):
    c = Contender(kind, small, small_sent)
    c.read_until(PROMPT)
    time.sleep(0.1)
    return c.hang_up() * 1000


figure("hang-up at the question to exit (fd:N socket)", "ms", *rounds(hang_up),
       lambda d, f: (max(d) < 5, "< 5 ms"))


# Many idle doors at the question at once.
def many_idle(kind):
    started = [Contender(kind, small, small_sent) for _ in range(IDLE_DOORS)]
    for c in started:
        c.read_until(PROMPT)
    time.sleep(1)
    pids = [c.process.pid for c in started]
    c0, _ = cpu_and_wakeups(pids)
    time.sleep(IDLE)
    c1, _ = cpu_and_wakeups(pids)
    for c in started:
        c.hang_up()
    return 100 * (c1 - c0) / TICKS / IDLE


figure(f"{IDLE_DOORS} idle at the question: CPU of all ({IDLE} s)", "% core",
       *rounds(many_idle, 1), lambda d, f: (max(d) < 1, "< 1 % core"))


def spread(values, digits):
    return "/".join(f"{v:.{digits}f}" for v in (min(values), statistics.median(values), max(values)))


print()
print(f"{'figure':<62} {'door min/med/max':>22} {'floor min/med/max':>22} "
      f"{'door/floor pairs':>20}  goal")
for name, unit, door, floor, goal in rows:
    digits = 0 if unit == "KiB" else 3 if unit == "ms" else 2
    ratios = [d / f for d, f in zip(door, floor) if f > 0]
    ratio = spread(ratios, 2) if ratios else "-"
    verdict = ""
    if goal:
        met, text = goal(door, floor)
        verdict = f"{text}: {'met' if met else 'NOT met'}"
    print(f"{name + ' (' + unit + ')':<62} {spread(door, digits):>22} {spread(floor, digits):>22} "
          f"{ratio:>20}  {verdict}")
PY
