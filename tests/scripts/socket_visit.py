#!/usr/bin/env python3
"""One caller's whole visit over a socket, as a board hands one to the door.

    socket_visit.py FOLDER COMMAND...

Runs COMMAND (the door with its arguments, maybe behind an emulator or chroot) in FOLDER with
the caller's socket at a descriptor of its own (TQ_COM1=fd:N) and no console, then plays the
caller: waits for the door's first byte (the form feed that clears the screen) and its
question, answers Y, types a quip, and checks that the door says it was added, exits with 0 and
left the quip in FOLDER/qv-quips.qps. FOLDER holds the door's configuration and drop file (the
examples). One line per step; a failure names the step, shows what the door sent and exits 1.
"""

import os
import socket
import subprocess
import sys
import time

# Generous: an emulated door on a loaded machine starts in seconds, not milliseconds.
STEP_SECONDS = 60
QUIP = "A quip from the socket visit"


def fail(step, received, folder):
    print(f"FAILED: {step}", file=sys.stderr)
    print(f"what the door sent: {received!r}", file=sys.stderr)
    errors = os.path.join(folder, "door-stderr")
    if os.path.exists(errors):
        with open(errors, "rb") as f:
            print(f"what it wrote to standard error: {f.read()!r}", file=sys.stderr)
    sys.exit(1)


def read_until(caller, received, wanted):
    """Reads until `wanted` (bytes) has arrived, or any byte when it is empty, or the step's
    time is out. The bytes so far, and whether they hold what was wanted."""
    def arrived():
        return wanted in received if wanted else bool(received)

    deadline = time.monotonic() + STEP_SECONDS
    while not arrived():
        left = deadline - time.monotonic()
        if left <= 0:
            break
        caller.settimeout(left)
        try:
            chunk = caller.recv(65536)
        except socket.timeout:
            break
        if not chunk:
            break
        received += chunk
    return received, arrived()


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    folder, command = sys.argv[1], sys.argv[2:]
    caller, door_end = socket.socketpair()
    environment = dict(os.environ)
    environment.update({
        "TQ_COM1": f"fd:{door_end.fileno()}",
        "TQ_CONSOLE": "none",
        "TQ_MONITOR": os.path.join(folder, "monitor"),
    })
    with open(os.path.join(folder, "door-stderr"), "wb") as errors:
        door = subprocess.Popen(command, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                                stdout=errors, stderr=errors, pass_fds=[door_end.fileno()])
    door_end.close()
    received = b""
    try:
        received, ok = read_until(caller, received, b"")
        # The door's first act on the line clears the caller's screen.
        if not received.startswith(b"\x0c"):
            fail("the door's first byte, a form feed", received, folder)
        print("first byte: the form feed")
        received, ok = read_until(caller, received, b"Do you want to add a line?")
        if not ok:
            fail("the question", received, folder)
        print("the question: asked")
        caller.sendall(b"y")
        received, ok = read_until(caller, received, b"Enter your quip now!")
        if not ok:
            fail("the quip's prompt", received, folder)
        caller.sendall(QUIP.encode() + b"\r")
        received, ok = read_until(caller, received, b"Your Quip has been added!")
        if not ok:
            fail("the quip's confirmation", received, folder)
        try:
            status = door.wait(STEP_SECONDS)
        except subprocess.TimeoutExpired:
            fail("the door's end", received, folder)
        if status != 0:
            fail(f"exit status 0 (it was {status})", received, folder)
        print("exit status: 0")
        with open(os.path.join(folder, "qv-quips.qps"), "rb") as f:
            store = f.read()
        if not store.endswith(QUIP.encode() + b"\r\n"):
            fail(f"the quip stored (qv-quips.qps holds {store!r})", received, folder)
        print("quip stored: qv-quips.qps ends with it")
    finally:
        if door.poll() is None:
            door.kill()
            door.wait()
        caller.close()


if __name__ == "__main__":
    main()
