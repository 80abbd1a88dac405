#!/usr/bin/env bash
# The door against the floor, in one run: a static C program (bench/floor.c, built here) that
# gives a socket caller the same bytes the door gives, echoes keys as the door does (on two
# threads, as the door's keys cross from one thread to another) and, when the caller hangs up,
# writes the drop file back as durably as the door does. The contenders take turns, round after
# round, so a busy machine slows both alike; each figure is min / median / max of its rounds
# (of its doors, for the figures of many idle doors), and the ratio door/floor is taken pair by
# pair. Run time and wakeups come from the scheduler's counts (schedstat, voluntary context
# switches), never from the tick counts. Reports, never gates; the goal column says what the
# door aims for, and whether this run met it.
#   bench/door_vs_floor.sh [path/to/quips]    (a Release build: build-rel/quips/quips)
#   ROUNDS=n (7 by default), IDLE_SECONDS=n (60), IDLE_DOORS=n (1000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quips=$(realpath "${1:-$root/build-rel/quips/quips}")
[ -x "$quips" ] || { echo "no quips binary at $quips (build first)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed (scripts/deps.sh installs it)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "taskset is needed (util-linux)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -static -pthread -o "$work/floor" "$root/bench/floor.c"
export QUIPS="$quips" FLOOR="$work/floor" WORK="$work" DOOR_SYS="$root/examples/DOOR.SYS"
export ROUNDS=${ROUNDS:-7} IDLE_SECONDS=${IDLE_SECONDS:-60} IDLE_DOORS=${IDLE_DOORS:-1000}
# door_process.py, without leaving compiled files in the tree
export PYTHONPATH="$root/bench${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1
exec python3 - <<'PY'
import os, resource, select, socket, statistics, subprocess, tempfile, time

from door_process import cpu_and_wakeups, peak_memory, proportional_memory, quip_store

QUIPS, FLOOR, WORK = os.environ["QUIPS"], os.environ["FLOOR"], os.environ["WORK"]
ROUNDS, IDLE, IDLE_DOORS = (int(os.environ[k]) for k in ("ROUNDS", "IDLE_SECONDS", "IDLE_DOORS"))
DOOR_SYS = open(os.environ["DOOR_SYS"], "rb").read()
PROMPT = b"add a line?"
INPUT_LINE = b"Enter your quip now!"
# The doors' monitor sockets stay in the bench's own folder.
os.environ["TQ_MONITOR"] = os.path.join(WORK, "monitor")
# Many idle doors at once: each holds a socket and a process descriptor here.
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, 4 * IDLE_DOORS + 256)), hard))
# The one CPU of the pinned rounds: the last this run may use. The caller's side (this script)
# keeps off it, so the contender has it to itself as on a machine of one core.
CPUS = sorted(os.sched_getaffinity(0))
PIN = CPUS[-1]
if len(CPUS) > 1:
    os.sched_setaffinity(0, CPUS[:-1])


def node(rate="38400", quips=b""):
    d = tempfile.mkdtemp(prefix="node-", dir=WORK)
    open(f"{d}/DOORCONF.CFG", "wb").write(b"DOOR.SYS\r\nBench Board\r\nPat\r\nSysop\r\n")
    open(f"{d}/DOOR.SYS", "wb").write(DOOR_SYS.replace(b"38400", rate.encode()))
    open(f"{d}/qv-quips.qps", "wb").write(quips)
    return d


class Contender:
    """One started door or floor with the caller's end of its socket."""

    def __init__(self, kind, d, sent=None, paced=None, pinned=False, keywords=(), durable=False):
        ours, theirs = socket.socketpair()
        fd = theirs.fileno()
        if kind == "door":
            env = dict(os.environ, TQ_CONSOLE="none",
                       TQ_COM1=f"fd:{fd}" + (",paced" if paced else ""))
            argv = [QUIPS, "DOORCONF.CFG", *keywords]
        else:
            env = dict(os.environ)
            argv = [FLOOR, str(fd), sent, "--two-threads"]
            argv += ["--rate", str(paced)] if paced else []
            argv += ["--drop-file", f"{d}/DOOR.SYS"] if durable else []
        if pinned:
            argv = ["taskset", "-c", str(PIN)] + argv
        self.start = time.perf_counter()
        self.process = subprocess.Popen(argv, cwd=d, env=env, pass_fds=[fd],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.kind = kind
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

    def to_input_line(self):
        self.read_until(PROMPT)
        if self.kind == "door":
            self.data = b""
            self.socket.sendall(b"y")
            self.read_until(INPUT_LINE)
            while b">" not in self.data[self.data.index(INPUT_LINE):]:
                self.data += self.socket.recv(4096)

    def key_latencies(self, keys, gap):
        """Each key's time to its echo in ms: letters and backspaces in turn."""
        latencies = []
        for i in range(keys):
            key, shown = (b"a", b"a") if i % 2 == 0 else (b"\b", b"\b \b")
            t0 = time.perf_counter()
            self.socket.sendall(key)
            got = b""
            while not got.endswith(shown):
                got += self.socket.recv(64)
            latencies.append((time.perf_counter() - t0) * 1000)
            time.sleep(gap)  # typing, not a paste
        return sorted(latencies)


def capture(d, mark):
    """What the door sends up to mark: the floor sends these very bytes."""
    c = Contender("door", d)
    c.read_until(mark)
    c.hang_up()
    path = f"{d}/sent-{len(c.data)}"
    open(path, "wb").write(c.data[:c.data.index(mark) + len(mark)])
    return path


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


def med(values):
    return statistics.median(values)


def pair_ratio(door, floor):
    return med([d / f for d, f in zip(door, floor) if f > 0])


load_before = os.getloadavg()
print(f"door: {QUIPS}\nfloor: static C program, same bytes on the same kind of socket\n"
      f"rounds: {ROUNDS}; pinned rounds on CPU {PIN}; load average {load_before[0]:.1f} "
      f"on {os.cpu_count()} cores", flush=True)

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
       lambda d, f: (med(d) <= med(f) + 0.5, "<= floor + 0.5 ms"))

# About 1 MiB of stored quips listed, start to the question, with the spare cores of this
# machine and held to one CPU, in the same rounds; peak memory there.
big = node(quips=quip_store(1 << 20))
big_sent = capture(big, PROMPT)
big_memory = {"door": [], "floor": []}
lists = {(k, p): [] for k in ("door", "floor") for p in (False, True)}


def long_list(kind, pinned):
    c = Contender(kind, big, big_sent, pinned=pinned)
    took = c.read_until(PROMPT) - c.start
    if not pinned:
        big_memory[kind].append(peak_memory(c.process.pid))
    c.hang_up()
    return took * 1000


for _ in range(ROUNDS):
    for kind in ("door", "floor"):
        for pinned in (False, True):
            lists[kind, pinned].append(long_list(kind, pinned))
size = os.path.getsize(big_sent)
figure(f"1 MiB of quips ({size} bytes), start to the question", "ms",
       lists["door", False], lists["floor", False],
       lambda d, f: (pair_ratio(d, f) <= 35, "<= 35 x floor"))
figure(f"the same held to one CPU (taskset -c {PIN})", "ms", lists["door", True],
       lists["floor", True],
       lambda d, f: (pair_ratio(d, lists["door", False]) <= 1.5 and pair_ratio(d, f) <= 20,
                     f"<= 1.5 x unpinned ({pair_ratio(d, lists['door', False]):.2f}) "
                     "and <= 20 x floor"))
figure("peak memory at the question, 1 MiB store", "KiB", big_memory["door"],
       big_memory["floor"], lambda d, f: (med(d) <= 3072, "<= 3072 KiB"))

# Peak memory with the small store; key to echo in the input line.
small_memory = {"door": [], "floor": []}
p50 = {"door": [], "floor": []}


def echo(kind):
    c = Contender(kind, small, small_sent)
    c.to_input_line()
    small_memory[kind].append(peak_memory(c.process.pid))
    time.sleep(0.05)
    latencies = c.key_latencies(400, 0.002)
    c.hang_up()
    p50[kind].append(latencies[len(latencies) // 2])
    return latencies[len(latencies) * 99 // 100]


door, floor = rounds(echo)
echo_p99 = med(door)
figure("key to echo, p99 (400 keys a round)", "ms", door, floor,
       lambda d, f: (med(d) <= 1.3 * med(f), "<= 1.3 x floor"))
figure("key to echo, p50", "ms", p50["door"], p50["floor"],
       lambda d, f: (med(d) <= 1.3 * med(f), "<= 1.3 x floor"))
figure("peak memory at the question, small store", "KiB", small_memory["door"],
       small_memory["floor"], lambda d, f: (med(d) <= 2048, "<= 2048 KiB"))

# A port opened on the wrong IRQ (the UART is on IRQ 4): only the driver's watchdog serves it,
# which takes a key in within two ticks of its arrival; the echo then takes what it takes on a
# port served by its interrupt.
TWO_TICKS = 2 * 65536 / 1193182 * 1000
wrong_irq_max = {"door": [], "floor": []}


def wrong_irq(kind):
    c = Contender(kind, small, small_sent, keywords=("IRQ=5", "ADDR=&H3F8"))
    c.to_input_line()
    latencies = c.key_latencies(40, 0.01)
    c.hang_up()
    wrong_irq_max[kind].append(latencies[-1])
    return latencies[len(latencies) // 2]


door, floor = rounds(wrong_irq, max(2, ROUNDS // 3))
figure("key to echo, IRQ=5 for a UART on IRQ 4, p50 (40 keys)", "ms", door, floor, None)
figure("the same, slowest key", "ms", wrong_irq_max["door"], wrong_irq_max["floor"],
       lambda d, f: (max(d) <= TWO_TICKS + echo_p99,
                     f"<= two ticks ({TWO_TICKS:.1f} ms) + the echo's p99 ({echo_p99:.3f} ms)"))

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
       lambda d, f: (med(d) >= 99.5, ">= 99.5 %"))


# A hang-up at the question to the exit; both write the drop file back durably.
def hang_up(kind):
    c = Contender(kind, small, small_sent, durable=True)
    c.read_until(PROMPT)
    time.sleep(0.1)
    return c.hang_up() * 1000


figure("hang-up at the question to exit, drop file written back", "ms", *rounds(hang_up),
       lambda d, f: (med(d) <= med(f) + 0.5, "<= floor + 0.5 ms"))

# Many idle doors at the question at once: run time of all, and each one's wakeups and
# proportional memory.
idle_wakeups = {"door": [], "floor": []}
idle_memory = {"door": [], "floor": []}


def many_idle(kind):
    started = [Contender(kind, small, small_sent) for _ in range(IDLE_DOORS)]
    for c in started:
        c.read_until(PROMPT)
    time.sleep(1)
    pids = [c.process.pid for c in started]
    before = [cpu_and_wakeups([p]) for p in pids]
    time.sleep(IDLE)
    after = [cpu_and_wakeups([p]) for p in pids]
    idle_memory[kind] = [proportional_memory(p) for p in pids]
    idle_wakeups[kind] = [(a[1] - b[1]) * 60 / IDLE for a, b in zip(after, before)]
    for c in started:
        c.hang_up()
    return 100 * sum(a[0] - b[0] for a, b in zip(after, before)) / IDLE


figure(f"{IDLE_DOORS} idle at the question: run time of all ({IDLE} s)", "% core",
       *rounds(many_idle, 1), lambda d, f: (max(d) < 0.2, "< 0.2 % core"))
figure(f"the same: wakeups a minute, each door", "/min", idle_wakeups["door"],
       idle_wakeups["floor"], lambda d, f: (max(d) <= 2, "<= 2 /min"))
figure(f"the same: memory of each door (PSS)", "KiB", idle_memory["door"], idle_memory["floor"],
       lambda d, f: (max(d) < 1024, "< 1024 KiB"))


def spread(values, digits):
    return "/".join(f"{v:.{digits}f}" for v in (min(values), med(values), max(values)))


load_after = os.getloadavg()
print(f"\nload average: {load_before[0]:.1f} before, {load_after[0]:.1f} after "
      f"({load_after[1]:.1f} over 5 minutes) on {os.cpu_count()} cores")
print(f"{'figure':<62} {'door min/med/max':>24} {'floor min/med/max':>24} "
      f"{'door/floor pairs':>18}  goal")
for name, unit, door, floor, goal in rows:
    digits = 0 if unit == "KiB" else 3 if unit in ("ms", "% core") else 2
    ratios = [d / f for d, f in zip(door, floor) if f > 0]
    ratio = spread(ratios, 2) if ratios and len(door) == len(floor) else "-"
    verdict = ""
    if goal:
        met, text = goal(door, floor)
        verdict = f"{text}: {'met' if met else 'NOT met'}"
    print(f"{name + ' (' + unit + ')':<62} {spread(door, digits):>24} {spread(floor, digits):>24} "
          f"{ratio:>18}  {verdict}")
PY
