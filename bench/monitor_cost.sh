#!/usr/bin/env bash
# What the sysop's monitor costs and how quickly it follows: a headless door without a caller
# (a local PCBOARD.SYS call) whose only keyboard is quips-monitor on a pseudo-terminal. Reports
# key-to-screen time (a key written to the monitor's terminal until its echo comes back on that
# terminal, through the door), the door's wakeups and CPU while idle with 0, 1 and 10 monitors
# attached, and the door's CPU per key with 1 and with 10 more monitors watching.
#   bench/monitor_cost.sh [path/to/quips]   (quips-monitor beside it; IDLE_SECONDS=10, KEYS=300)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quips=$(realpath "${1:-$root/build/quips/quips}")
monitor=$(dirname "$quips")/quips-monitor
[ -x "$quips" ] && [ -x "$monitor" ] || { echo "build quips and quips-monitor first" >&2; exit 1; }
exec python3 - "$quips" "$monitor" "${IDLE_SECONDS:-10}" "${KEYS:-300}" <<'PY'
import os, pty, select, socket, struct, subprocess, sys, tempfile, time, fcntl, termios, glob

quips, monitor, idle_seconds, keys = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
work = tempfile.mkdtemp()
folder = os.path.join(work, "monitor")
record = bytearray(b"." * 128)
record[0:10] = b"-1 0 0 0  "
record[11:23] = b"Y 2400 2400"
record[23:25] = struct.pack("<h", 5)
record[78:80] = struct.pack("<h", 10)
record[84:109] = b"SAM CALLER".ljust(25)
record[109:111] = struct.pack("<h", 20)
record[111] = 1
record[125] = ord("0")
open(os.path.join(work, "PCBOARD.SYS"), "wb").write(bytes(record) + b"sixteen more....")
open(os.path.join(work, "DOORCONF.CFG"), "wb").write(b"PCBOARD.SYS\r\nBench Board\r\nPat\r\nSysop\r\n")
env = dict(os.environ, TQ_CONSOLE="none", TQ_MONITOR=folder, TERM="xterm-256color")
door = subprocess.Popen([quips, "DOORCONF.CFG"], cwd=work, env=env,
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def wait_socket():
    for _ in range(1000):
        found = glob.glob(os.path.join(folder, "node1.*"))
        if found: return found[0]
        time.sleep(0.01)
    sys.exit("the door made no monitor socket")
path = wait_socket()

def ticks():  # nanoseconds on a CPU, all threads
    return sum(int(open(t).read().split()[0]) for t in glob.glob(f"/proc/{door.pid}/task/*/schedstat"))
def wakeups():
    n = 0
    for status in glob.glob(f"/proc/{door.pid}/task/*/status"):
        for line in open(status):
            if line.startswith("voluntary_ctxt_switches"): n += int(line.split()[1])
    return n
hz = 1e9

def idle(label, seconds):
    time.sleep(0.5)
    w0, c0 = wakeups(), ticks()
    time.sleep(seconds)
    w1, c1 = wakeups(), ticks()
    print(f"{label:44s} {(w1 - w0) / seconds:6.2f} wakeups/s, CPU {100 * (c1 - c0) / hz / seconds:.4f}% of a core")

idle("door idle at the question, no monitor", idle_seconds)

# The sysop's monitor on a pseudo-terminal of 80x26.
pid, master = pty.fork()
if pid == 0:
    os.execve(monitor, [monitor, "1"], env)
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 26, 80, 0, 0))
seen = bytearray()
def read_until(text, timeout=10.0):
    end = time.monotonic() + timeout
    while text not in seen:
        left = end - time.monotonic()
        if left <= 0: sys.exit(f"timed out waiting for {text!r}")
        if select.select([master], [], [], left)[0]:
            seen.extend(os.read(master, 65536))
read_until(b"Ctrl-] detaches")
read_until(b"add a line?")
os.write(master, b"Y")
read_until(b"quip now!")

line = 0
def typing(label):
    # Letters only, so that each echo is one new cell the monitor draws; the quip line holds 77.
    global line
    times = []
    strokes = keys  # with the erasing ones, for the door's CPU per key
    c0 = ticks()
    for i in range(keys):
        if line == 70:
            strokes += line
            for _ in range(line):
                del seen[:]
                os.write(master, b"\x7f")
                read_until(b"\x1b", 5)
            line = 0
        line += 1
        ch = bytes([ord("a") + i % 26])
        del seen[:]
        start = time.monotonic()
        os.write(master, ch)
        read_until(ch, 5)
        times.append(time.monotonic() - start)
    c1 = ticks()
    times.sort()
    ms = lambda q: 1000 * times[min(len(times) - 1, int(q * len(times)))]
    print(f"{label:44s} median {ms(0.5):.2f} ms, 99th {ms(0.99):.2f} ms, max {1000 * times[-1]:.2f} ms;"
          f" door CPU {1e6 * (c1 - c0) / hz / strokes:.0f} us/key")

idle("door idle, 1 monitor attached", idle_seconds)
extra = []
typing("key to screen, 1 monitor")
for _ in range(10):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    s.send(b"A")
    extra.append(s)
idle("door idle, 11 monitors attached", idle_seconds)
typing("key to screen, 1 monitor + 10 watching")
for s in extra: s.close()
os.write(master, b"\x1d")  # Ctrl-] detaches
os.waitpid(pid, 0)
idle("door idle, monitor detached", idle_seconds)
door.terminate()
door.wait(10)
PY
