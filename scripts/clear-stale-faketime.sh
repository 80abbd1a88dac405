#!/usr/bin/env bash
# libfaketime keeps a semaphore and a shared-memory entry in /dev/shm named by the process id of
# the program it runs in (or of the faketime program), and a process that was killed leaves
# them behind; a later run that is given the same id then refuses to start ("sem_open: File
# exists"). Removes the entries of processes that are gone, so the whole-door tests that run the
# door under libfaketime cannot meet one.
set -euo pipefail
shopt -s nullglob
for entry in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
  pid=${entry##*_}
  [[ $pid =~ ^[0-9]+$ ]] || continue
  kill -0 "$pid" 2>/dev/null || rm -f "$entry"
done
