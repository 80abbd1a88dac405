#!/usr/bin/env bash
# The whole door with a remote caller, as a board runs it: DOOR.SYS names COM1 at 38400 and
# TQ_COM1 is the caller's line. Reports (never gates):
#   - start to the first byte at a socket caller (fd:N);
#   - a long quip list (about 1 MiB of coded text) to a socket caller, end to end;
#   - the same kind of list on a ",paced" 115200 line, as a share of the line rate;
#   - a caller's key to its echo, median and 99th percentile;
#   - CPU and wakeups (all threads) while a connected caller sits at the question;
#   - a hang-up to the door's exit on each kind of line;
#   - peak resident memory.
#   bench/remote_door.sh [path/to/quips]     (IDLE_SECONDS=30 by default; needs python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quips=$(realpath "${1:-$root/build/quips/quips}")
[ -x "$quips" ] || { echo "no quips binary at $quips (build first)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed (scripts/deps.sh installs it)" >&2; exit 1; }
export QUIPS="$quips" DOOR_SYS="$root/examples/DOOR.SYS" IDLE_SECONDS=${IDLE_SECONDS:-30}
# door_process.py, without leaving compiled files in the tree
export PYTHONPATH="$root/bench${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1
exec python3 - <<'PY'
import os, pty, select, socket, statistics, subprocess, sys, tempfile, time, tty

from door_process import cpu_and_wakeups, peak_memory, quip_store

QUIPS = os.environ["QUIPS"]
IDLE = int(os.environ["IDLE_SECONDS"])
DOOR_SYS = open(os.environ["DOOR_SYS"], "rb").read()
PROMPT = b"add a line?"


def node(rate="38400", quips=b""):
    d = tempfile.mkdtemp(prefix="quips-bench-")
    open(f"{d}/DOORCONF.CFG", "wb").write(b"DOOR.SYS\r\nBench Board\r\nPat\r\nSysop\r\n")
    open(f"{d}/DOOR.SYS", "wb").write(DOOR_SYS.replace(b"38400", rate.encode()))
    open(f"{d}/qv-quips.qps", "wb").write(quips)
    return d


def start(d, line, **kw):
    env = dict(os.environ, TQ_CONSOLE="none", TQ_COM1=line)
    return subprocess.Popen([QUIPS, "DOORCONF.CFG"], cwd=d, env=env,
                            stderr=subprocess.DEVNULL, **kw)


def socket_door(d, options=""):
    ours, theirs = socket.socketpair()
    door = start(d, f"fd:{theirs.fileno()}{options}", pass_fds=[theirs.fileno()],
                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    theirs.close()
    return door, ours


def read_until(s, mark, data=b""):
    while mark not in data[-8192:]:
        chunk = s.recv(1 << 20)
        if not chunk:
            raise RuntimeError("line closed")
        data += chunk
    return data


def wait_exit(door):
    fd = os.pidfd_open(door.pid)
    select.select([fd], [], [], 10)
    os.close(fd)
    return door.wait()


def report(label, text):
    print(f"{label:<44} {text}", flush=True)


# Start to the first byte.
firsts = []
for _ in range(20):
    d = node()
    t0 = time.perf_counter()
    door, s = socket_door(d)
    s.recv(1)
    firsts.append((time.perf_counter() - t0) * 1000)
    s.close()
    wait_exit(door)
report("start to first byte (fd:N socket)",
       f"median {statistics.median(firsts):.2f} ms, best {min(firsts):.2f} ms (20 starts)")

# About 1 MiB of coded text to a socket caller.
d = node(quips=quip_store(1 << 20))
door, s = socket_door(d)
data = s.recv(1)
t0 = time.perf_counter()
data = read_until(s, PROMPT, data)
seconds = time.perf_counter() - t0
report("1 MiB of quips to a socket caller",
       f"{len(data) / seconds / 1e6:.1f} MB/s on the line ({len(data)} bytes in {seconds * 1000:.0f} ms), "
       f"{(1 << 20) / seconds / 1e6:.1f} MB/s of quip text")
report("peak resident memory (VmHWM, 1 MiB list)", f"{peak_memory(door.pid)} KiB")
s.close()
wait_exit(door)

# The same kind of list on a paced 115200 line (128 KiB: at 11520 bytes a second 1 MiB would
# take a minute and a half).
d = node(rate="115200", quips=quip_store(128 << 10))
door, s = socket_door(d, ",paced")
data = s.recv(1)
t0 = time.perf_counter()
data = read_until(s, PROMPT, data)
seconds = time.perf_counter() - t0
share = (len(data) - 1) / seconds / 11520
report("128 KiB of quips on a paced 115200 line",
       f"{share * 100:.1f}% of the line rate ({len(data)} bytes in {seconds:.2f} s)")
s.close()
wait_exit(door)

# Key to echo, in the quip's input line: a letter, then a backspace, over and over.
d = node()
door, s = socket_door(d)
read_until(s, PROMPT)
s.sendall(b"y")
read_until(s, b">")
time.sleep(0.05)
s.setblocking(True)
latencies = []
for i in range(1000):
    key, echo = (b"a", b"a") if i % 2 == 0 else (b"\b", b"\b \b")
    t0 = time.perf_counter()
    s.sendall(key)
    got = b""
    while not got.endswith(echo):
        got += s.recv(64)
    latencies.append((time.perf_counter() - t0) * 1e6)
    time.sleep(0.002)  # typing, not a paste
latencies.sort()
report("key to echo (fd:N socket, 1000 keys)",
       f"median {latencies[500] / 1000:.3f} ms, p99 {latencies[990] / 1000:.3f} ms, "
       f"worst {latencies[-1] / 1000:.3f} ms")
s.close()
wait_exit(door)

# A connected caller idle at the question.
d = node(quips=quip_store(2000))
door, s = socket_door(d)
read_until(s, PROMPT)
time.sleep(1)
c0, w0 = cpu_and_wakeups([door.pid])
time.sleep(IDLE)
c1, w1 = cpu_and_wakeups([door.pid])
report(f"idle {IDLE} s at the question (socket caller)",
       f"CPU {c1 - c0:.4f} s ({100 * (c1 - c0) / IDLE:.4f}% of one core), "
       f"{w1 - w0} wakeups ({(w1 - w0) / IDLE:.2f}/s)")
report("peak resident memory (VmHWM, at the question)", f"{peak_memory(door.pid)} KiB")
s.close()
wait_exit(door)


# A hang-up to the exit, each kind of line: the caller's end closes at the question.
def timed_hang_up(label, door, hang_up, read):
    read(PROMPT)
    time.sleep(0.2)
    fd = os.pidfd_open(door.pid)
    t0 = time.perf_counter()
    hang_up()
    select.select([fd], [], [], 10)
    took = (time.perf_counter() - t0) * 1000
    os.close(fd)
    door.wait()
    return took


def socket_reader(s):
    return lambda mark: read_until(s, mark)


def run_hang_ups(label, make, rounds=10):
    times = [make() for _ in range(rounds)]
    report(f"hang-up to exit: {label}",
           f"median {statistics.median(times):.2f} ms, worst {max(times):.2f} ms ({rounds} calls)")


def fd_call(options=""):
    door, s = socket_door(node(), options)
    return timed_hang_up("", door, s.close, socket_reader(s))


def tcp_call(telnet):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    door = start(node(), f"tcp:127.0.0.1:{port}" + (",telnet" if telnet else ""),
                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    s, _ = listener.accept()
    listener.close()
    return timed_hang_up("", door, s.close, socket_reader(s))


def pty_call():
    master, slave = pty.openpty()
    tty.setraw(master)
    door = start(node(), os.ttyname(slave), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)

    def read(mark):
        data = b""
        while mark not in data:
            data += os.read(master, 65536)

    # The slave stays open here until the door has it, or the master would see no one there.
    took = timed_hang_up("", door, lambda: os.close(master), read)
    os.close(slave)
    return took


def stdio_call():
    door = start(node(), "stdio", stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def read(mark):
        data = b""
        while mark not in data:
            data += os.read(door.stdout.fileno(), 65536)

    return timed_hang_up("", door, door.stdin.close, read)


run_hang_ups("socket (fd:N)", fd_call)
run_hang_ups("telnet socket (fd:N,telnet)", lambda: fd_call(",telnet"))
run_hang_ups("TCP (tcp:HOST:PORT)", lambda: tcp_call(False))
run_hang_ups("pty (device path)", pty_call)
run_hang_ups("stdio (end of input)", stdio_call)
PY
