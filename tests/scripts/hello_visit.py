#!/usr/bin/env python3
"""The example door's visits over a socket, as a board hands a caller to a door.

    hello_visit.py HELLO HELLO-MONITOR EXAMPLES FOLDER

HELLO and HELLO-MONITOR: the example's two programs; EXAMPLES: the tree's examples/ (its
DOOR.SYS and DOOR32.SYS); FOLDER: an empty folder for the nodes. Each visit runs the door in a
node folder of its own, with no console and the caller on a socket at a descriptor of its own:

- DOOR.SYS, the socket named by TQ_COM1=fd:N: the greeting by the drop file's name, the
  question, the answer typed and shown in colour, the farewell, exit status 0 and DOOR.SYS
  written back. While the door waits its monitor folder is XDG_RUNTIME_DIR/hello-monitor, where
  hello-monitor finds it, and its port trace (TQ_TRACE=ports) is hello-ports.trace.
- DOOR32.SYS naming the socket's descriptor itself (comm type 2, TQ_DOOR32=raw): the greeting by
  its name, the question, the answer, exit status 0.
- DOOR.SYS with the caller hanging up at the question: exit status 0, DOOR.SYS written back.

One line per step; a failure names the step, shows what the door sent and exits 1.
"""

import os
import socket
import subprocess
import sys

# What the door sends, read and reported as the quips door's socket visit reads it; the import
# leaves no compiled copy in the source tree.
sys.dont_write_bytecode = True
from socket_visit import STEP_SECONDS, fail, read_until

BOARD = "Quorvane Test Board"
ANSWER = b"A visit from the socket"
ESC = b"\x1b"
GREETING = (b"Hello, " + ESC + b"[1;37;40mSam" + ESC + b"[1;36;40m, and welcome to " +
            BOARD.encode() + b"!")
QUESTION = b"What brings you here today?"
SHOWN_ANSWER = b"You said: " + ESC + b"[1;35;40m" + ANSWER
FAREWELL = b"Thank you for stopping by, Sam!"
# The minutes the test's DOOR.SYS gives the caller: line 18 of the write-back holds the seconds
# left, which the board's file had otherwise.
MINUTES = 20


class Visit:
    def __init__(self, folder, name):
        self.folder = os.path.join(folder, name)
        os.mkdir(self.folder)
        self.caller, self.door_end = socket.socketpair()
        self.received = b""
        self.door = None

    def fail(self, step):
        fail(step, self.received, self.folder)

    def start(self, command, drop_file, settings):
        with open(os.path.join(self.folder, "DOORCONF.CFG"), "wb") as f:
            f.write(f"{drop_file}\r\n{BOARD}\r\nPat\r\nSysop\r\n".encode())
        environment = dict(os.environ)
        environment.update({"TQ_CONSOLE": "none"}, **settings)
        with open(os.path.join(self.folder, "door-stderr"), "wb") as errors:
            self.door = subprocess.Popen(command + ["DOORCONF.CFG"], cwd=self.folder,
                                         env=environment, stdin=subprocess.DEVNULL,
                                         stdout=errors, stderr=errors,
                                         pass_fds=[self.door_end.fileno()])
        self.door_end.close()

    def wait_for(self, wanted, step):
        self.received, arrived = read_until(self.caller, self.received, wanted)
        if not arrived:
            self.fail(step)
        print(f"{step}: arrived")

    def end(self, step):
        try:
            status = self.door.wait(STEP_SECONDS)
        except subprocess.TimeoutExpired:
            self.fail(f"{step}: the door's end")
        if status != 0:
            self.fail(f"{step}: exit status 0 (it was {status})")
        print(f"{step}: exit status 0")

    def answer(self):
        self.wait_for(GREETING, "the greeting by the caller's name")
        self.wait_for(QUESTION, "the question")
        self.caller.sendall(ANSWER + b"\r")
        self.wait_for(SHOWN_ANSWER, "the answer, shown in colour")
        self.wait_for(FAREWELL, "the farewell")

    def close(self):
        if self.door and self.door.poll() is None:
            self.door.kill()
            self.door.wait()
        self.caller.close()


def door_sys(examples, visit):
    """The examples' DOOR.SYS with MINUTES left; its inode, to see the write-back replace it."""
    with open(os.path.join(examples, "DOOR.SYS"), "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[17], lines[18] = b"9999", str(MINUTES).encode()
    path = os.path.join(visit.folder, "DOOR.SYS")
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))
    return os.stat(path).st_ino


def check_written_back(visit, inode):
    path = os.path.join(visit.folder, "DOOR.SYS")
    with open(path, "rb") as f:
        seconds = f.read().split(b"\r\n")[17].strip()
    if os.stat(path).st_ino == inode or seconds not in (b"%d" % (MINUTES * 60),
                                                        b"%d" % ((MINUTES - 1) * 60)):
        visit.fail(f"DOOR.SYS written back (line 18 holds {seconds!r})")
    print(f"DOOR.SYS written back: {seconds.decode()} seconds left")


def visit_door_sys(hello, monitor, examples, folder):
    visit = Visit(folder, "node1")
    try:
        inode = door_sys(examples, visit)
        runtime = os.path.join(visit.folder, "run")
        os.mkdir(runtime, 0o700)
        visit.start([hello], "DOOR.SYS", {"TQ_COM1": f"fd:{visit.door_end.fileno()}",
                                          "TQ_TRACE": "ports", "XDG_RUNTIME_DIR": runtime})
        visit.wait_for(QUESTION, "the question")
        listing = subprocess.run([monitor], env=dict(os.environ, XDG_RUNTIME_DIR=runtime),
                                 capture_output=True, timeout=STEP_SECONDS).stdout
        if b"SAM CALLER" not in listing or b"hello-monitor NODE attaches" not in listing:
            visit.fail(f"hello-monitor lists the door (it said {listing!r})")
        print("hello-monitor: lists the door in XDG_RUNTIME_DIR/hello-monitor")
        visit.answer()
        visit.end("DOOR.SYS visit")
        check_written_back(visit, inode)
        with open(os.path.join(visit.folder, "hello-ports.trace"), "rb") as f:
            if not f.read().startswith(b"# Port accesses from"):
                visit.fail("the port trace in hello-ports.trace")
        print("port trace: hello-ports.trace")
    finally:
        visit.close()


def visit_door32_sys(hello, examples, folder):
    visit = Visit(folder, "node2")
    try:
        with open(os.path.join(examples, "DOOR32.SYS"), "rb") as f:
            lines = f.read().split(b"\r\n")
        lines[1] = str(visit.door_end.fileno()).encode()
        with open(os.path.join(visit.folder, "DOOR32.SYS"), "wb") as f:
            f.write(b"\r\n".join(lines))
        visit.start([hello], "DOOR32.SYS", {"TQ_DOOR32": "raw"})
        visit.answer()
        visit.end("DOOR32.SYS visit")
    finally:
        visit.close()


def visit_hang_up(hello, examples, folder):
    visit = Visit(folder, "node3")
    try:
        inode = door_sys(examples, visit)
        visit.start([hello], "DOOR.SYS", {"TQ_COM1": f"fd:{visit.door_end.fileno()}"})
        visit.wait_for(QUESTION, "the question")
        visit.caller.close()
        visit.end("the caller hung up")
        check_written_back(visit, inode)
    finally:
        visit.close()


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    hello, monitor, examples, folder = sys.argv[1:]
    visit_door_sys(hello, monitor, examples, folder)
    visit_door32_sys(hello, examples, folder)
    visit_hang_up(hello, examples, folder)


if __name__ == "__main__":
    main()
