"""What the whole-process benchmark scripts read of a running door (run time, wakeups, memory),
and the quip store they give it. The scripts put this folder on Python's path."""

import os


def quip_store(total):
    line = b"A quip of seventy-seven characters, give or take, to fill the store up." + b"\r\n"
    return line * (total // (len(line) - 2))


def peak_memory(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM"):
            return int(line.split()[1])


def cpu_and_wakeups(pids):
    """Run time in seconds and wakeups, all threads of all the processes, from the scheduler's
    own counts: the run time of each thread in nanoseconds (the first field of its schedstat),
    and its voluntary context switches, each a sleep that a wakeup ended. The kernel's tick
    counts (/proc/PID/stat) miss a door whose every wakeup is shorter than a tick."""
    run_ns = wakeups = 0
    for pid in pids:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                run_ns += int(open(f"/proc/{pid}/task/{task}/schedstat").read().split()[0])
                for line in open(f"/proc/{pid}/task/{task}/status"):
                    if line.startswith("voluntary_ctxt_switches"):
                        wakeups += int(line.split()[1])
            except FileNotFoundError:
                pass  # a thread that ended meanwhile
    return run_ns / 1e9, wakeups


def proportional_memory(pid):
    """The process's proportional set size in KiB: its own pages, and its share of the pages it
    shares with other processes (the program's text with other doors)."""
    for line in open(f"/proc/{pid}/smaps_rollup"):
        if line.startswith("Pss:"):
            return int(line.split()[1])
