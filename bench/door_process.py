"""What the whole-process benchmark scripts read of a running door, and the quip store they
give it. The scripts put this folder on Python's path."""

import os


def quip_store(total):
    line = b"A quip of seventy-seven characters, give or take, to fill the store up." + b"\r\n"
    return line * (total // (len(line) - 2))


def peak_memory(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM"):
            return int(line.split()[1])


def cpu_and_wakeups(pids):
    """CPU ticks and voluntary context switches, all threads of all the processes."""
    cpu = wakeups = 0
    for pid in pids:
        stat = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
        cpu += int(stat[11]) + int(stat[12])
        for task in os.listdir(f"/proc/{pid}/task"):
            for line in open(f"/proc/{pid}/task/{task}/status"):
                if line.startswith("voluntary_ctxt_switches"):
                    wakeups += int(line.split()[1])
    return cpu, wakeups
